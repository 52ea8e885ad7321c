/*
 * Turns each typed value into bytes at the end of one growing buffer. The write methods only
 * choose the width and the unsigned bit pattern; put checks the status, grows the buffer and
 * appends. No kind or width is stored, so reading back needs the same widths in the same order.
 */
#include "framework/orb/tBufferObjectWriter.h"

#include <bit>

namespace nQVORB100 {
void tBufferObjectWriter::put(u64 bits, u32 width, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const std::size_t at = bytes_.size();
  // Room for the whole value is secured before its first byte, so a failed growth cannot leave
  // half a value behind.
  if (bytes_.capacity() - at < width && !bytes_.reserve(std::max<std::size_t>(64, 2 * bytes_.capacity()))) {
    bytes_.clearFailed();
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  // Lowest byte first whatever the host's order: 0x1234 in width 2 is appended as 34 12.
  for (u32 i = 0; i < width; ++i) bytes_.push_back(static_cast<u8>(bits >> (8 * i)));
}

void tBufferObjectWriter::writeI8(i8 value, nQVMDBG100::tStatus2& status) { put(static_cast<u8>(value), 1, status); }
void tBufferObjectWriter::writeU8(u8 value, nQVMDBG100::tStatus2& status) { put(value, 1, status); }
void tBufferObjectWriter::writeI16(i16 value, nQVMDBG100::tStatus2& status) {
  put(static_cast<u16>(value), 2, status);
}
void tBufferObjectWriter::writeU16(u16 value, nQVMDBG100::tStatus2& status) { put(value, 2, status); }
void tBufferObjectWriter::writeI32(i32 value, nQVMDBG100::tStatus2& status) {
  put(static_cast<u32>(value), 4, status);
}
void tBufferObjectWriter::writeU32(u32 value, nQVMDBG100::tStatus2& status) { put(value, 4, status); }
void tBufferObjectWriter::write64(u64 value, nQVMDBG100::tStatus2& status) { put(value, 8, status); }
void tBufferObjectWriter::writeF64(f64 value, nQVMDBG100::tStatus2& status) {
  put(std::bit_cast<u64>(value), 8, status);
}
}  // namespace nQVORB100
