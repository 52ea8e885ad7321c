#pragma once
// The framework's identifier of a primitive instance: device GUID, primitive-kind name and an
// instance number.
#include "framework/orb/iObjectStream.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/tBasicString.h"

namespace nQVMRL100 {
class QV_FRAMEWORK_API tGeneralIdentifier {
 public:
  tGeneralIdentifier() = default;
  tGeneralIdentifier(const nQVORB100::tGUID& device, const char* kindName, u32 instance, nQVMDBG100::tStatus2& status);

  const nQVORB100::tGUID& getDevice() const { return device_; }
  const nQVPAL100::tString& getKindName() const { return kindName_; }
  u32 getInstance() const { return instance_; }
  // The kind name could not be stored (at construction or in a copy): the identifier is short.
  bool failed() const { return kindName_.failed(); }

  bool operator==(const tGeneralIdentifier& o) const {
    return device_ == o.device_ && kindName_ == o.kindName_ && instance_ == o.instance_;
  }

  // Serialised as the GUID (U32, U16, U16, 8 x U8), the name's length (U32) and bytes (U8 each),
  // and the instance (U32), bracketed as a nested object. Reading replaces the identifier only when
  // it was read whole; a name longer than the rest of the input gives -50003 and allocates nothing.
  void writeExternal(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) const;
  void readExternal(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status);

 private:
  nQVORB100::tGUID device_{};
  nQVPAL100::tString kindName_;
  u32 instance_ = 0;
};
}  // namespace nQVMRL100
