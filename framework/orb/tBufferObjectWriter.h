#pragma once
// Object writer into a growing byte buffer: each value little-endian in the width of its kind.
#include "framework/orb/iObjectStream.h"
#include "framework/pal/tVector.h"

namespace nQVORB100 {
class QV_FRAMEWORK_API tBufferObjectWriter final : public iObjectWriter {
 public:
  void writeI8(i8 value, nQVMDBG100::tStatus2& status) override;
  void writeU8(u8 value, nQVMDBG100::tStatus2& status) override;
  void writeI16(i16 value, nQVMDBG100::tStatus2& status) override;
  void writeU16(u16 value, nQVMDBG100::tStatus2& status) override;
  void writeI32(i32 value, nQVMDBG100::tStatus2& status) override;
  void writeU32(u32 value, nQVMDBG100::tStatus2& status) override;
  void write64(u64 value, nQVMDBG100::tStatus2& status) override;
  void writeF64(f64 value, nQVMDBG100::tStatus2& status) override;

  const u8* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  void clear() { bytes_.clear(); }

 private:
  // Appends the low `width` bytes of `bits`; -50352 when the buffer cannot grow (nothing appended).
  void put(u64 bits, u32 width, nQVMDBG100::tStatus2& status);
  nQVPAL100::tVector<u8> bytes_;
};
}  // namespace nQVORB100
