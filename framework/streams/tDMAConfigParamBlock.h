#pragma once
// The configuration of one DMA channel: numbered 32-bit attributes and numbered enumerated
// attributes. Attributes the DMA tap reads: 32-bit 0 (1: the channel is enabled), 2 (bytes per
// transfer unit), 3 (transfer units per burst), 6 (a controller word of the pod boards), 0x30000
// (the expected bytes per second); enumerated 0 (the channel's direction, 0: from the device).
#include "framework/orb/iObjectStream.h"
#include "framework/pal/tVector.h"

namespace nQVLMSDR100 {
class QV_FRAMEWORK_API tDMAConfigParamBlock {
 public:
  enum class eKind : u32 { k32Bit = 1, kEnumerated = 2 };

  // Sets or replaces the attribute; -50352 when it cannot be added.
  void set32BitAttribute(u32 id, u32 value, nQVMDBG100::tStatus2& status) { set(eKind::k32Bit, id, value, status); }
  void setEnumeratedAttribute(u32 id, u32 value, nQVMDBG100::tStatus2& status) {
    set(eKind::kEnumerated, id, value, status);
  }
  // False when the attribute was never set.
  bool get32BitAttribute(u32 id, u32& value) const { return get(eKind::k32Bit, id, value); }
  bool getEnumeratedAttribute(u32 id, u32& value) const { return get(eKind::kEnumerated, id, value); }
  u32 getAttributeCount() const { return static_cast<u32>(attributes_.size()); }
  // A copy whose attributes could not be stored.
  bool failed() const { return attributes_.failed(); }

  // The count, then kind, id and value of each attribute in the order first set.
  void writeExternal(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) const;
  // A count beyond the input gives -50003 and leaves the block as it was.
  void readExternal(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status);
  bool operator==(const tDMAConfigParamBlock& o) const { return attributes_ == o.attributes_; }

 private:
  struct tAttribute {
    eKind kind;
    u32 id;
    u32 value;
    bool operator==(const tAttribute& o) const { return kind == o.kind && id == o.id && value == o.value; }
  };
  void set(eKind kind, u32 id, u32 value, nQVMDBG100::tStatus2& status);
  bool get(eKind kind, u32 id, u32& value) const;
  nQVPAL100::tVector<tAttribute> attributes_;
};
}  // namespace nQVLMSDR100
