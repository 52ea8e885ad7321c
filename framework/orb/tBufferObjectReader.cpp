/*
 * Decodes little-endian values from a byte buffer; each typed read goes through one bounds-checked
 * step that advances the shared position, so values must be read in the order they were written.
 */
#include "framework/orb/tBufferObjectReader.h"

#include <bit>

namespace nQVORB100 {
// With a status already fatal, or too few bytes left, it returns 0 and the position stays put.
u64 tBufferObjectReader::take(u32 width, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  if (size_ - position_ < width) {
    status.setCode(kStatusEndOfInput);
    return 0;
  }
  u64 bits = 0;
  // Bytes 34 12 (hex) with width 2 give 0x34 | 0x12 << 8 = 0x1234.
  for (u32 i = 0; i < width; ++i) bits |= static_cast<u64>(data_[position_ + i]) << (8 * i);
  position_ += width;
  return bits;
}

i8 tBufferObjectReader::readI8(nQVMDBG100::tStatus2& status) { return static_cast<i8>(take(1, status)); }
u8 tBufferObjectReader::readU8(nQVMDBG100::tStatus2& status) { return static_cast<u8>(take(1, status)); }
i16 tBufferObjectReader::readI16(nQVMDBG100::tStatus2& status) { return static_cast<i16>(take(2, status)); }
u16 tBufferObjectReader::readU16(nQVMDBG100::tStatus2& status) { return static_cast<u16>(take(2, status)); }
i32 tBufferObjectReader::readI32(nQVMDBG100::tStatus2& status) { return static_cast<i32>(take(4, status)); }
u32 tBufferObjectReader::readU32(nQVMDBG100::tStatus2& status) { return static_cast<u32>(take(4, status)); }
u64 tBufferObjectReader::read64(nQVMDBG100::tStatus2& status) { return take(8, status); }
f64 tBufferObjectReader::readF64(nQVMDBG100::tStatus2& status) { return std::bit_cast<f64>(take(8, status)); }
}  // namespace nQVORB100
