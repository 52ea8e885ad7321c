#pragma once
// Object reader over a byte buffer it does not own, the counterpart of tBufferObjectWriter. A read
// that the rest of the buffer cannot satisfy stores -50003, returns 0 and consumes nothing; no
// read goes past the buffer.
#include "framework/orb/iObjectStream.h"

namespace nQVORB100 {
class QV_FRAMEWORK_API tBufferObjectReader final : public iObjectReader {
 public:
  tBufferObjectReader(const u8* data, std::size_t size) : data_(data), size_(data ? size : 0) {}

  i8 readI8(nQVMDBG100::tStatus2& status) override;
  u8 readU8(nQVMDBG100::tStatus2& status) override;
  i16 readI16(nQVMDBG100::tStatus2& status) override;
  u16 readU16(nQVMDBG100::tStatus2& status) override;
  i32 readI32(nQVMDBG100::tStatus2& status) override;
  u32 readU32(nQVMDBG100::tStatus2& status) override;
  u64 read64(nQVMDBG100::tStatus2& status) override;
  f64 readF64(nQVMDBG100::tStatus2& status) override;
  u64 remaining() const override { return size_ - position_; }

  std::size_t position() const { return position_; }

 private:
  // The next `width` bytes as a little-endian number; nothing under an error.
  u64 take(u32 width, nQVMDBG100::tStatus2& status);
  const u8* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};
}  // namespace nQVORB100
