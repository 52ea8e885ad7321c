/*
 * Moves values between a caller's buffer and the program at one cursor that reads and writes
 * share. The typed calls come down to put and get, while raw bytes are copied directly. An access
 * asks fits first and advances the cursor only when it goes ahead, so a reader must ask for the
 * same widths in the same order as the writer used.
 */
#include "framework/mrl/tFixedSizeControlParameterBlock.h"

#include <cstring>

#include "framework/pal/memory.h"

namespace nQVMRL100 {
bool tDelegatingControlParameterBlock::fits(u64 bytes, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return false;
  // An overrun is only a warning, so later calls still run: with 4 bytes left a U64 is refused,
  // yet a U32 after it is stored.
  if (bytes > getRemaining()) {
    status.setCode(kStatusBlockOverrun);
    return false;
  }
  return true;
}

void tDelegatingControlParameterBlock::put(u64 value, u32 bytes, nQVMDBG100::tStatus2& status) {
  if (!fits(bytes, status)) return;
  u8* p = block_.getData() + position_;
  // Shifting makes the byte order independent of the host: 0x1234 in 2 bytes becomes 34 12.
  for (u32 i = 0; i < bytes; ++i) p[i] = static_cast<u8>(value >> (8 * i));
  position_ += bytes;
}

u64 tDelegatingControlParameterBlock::get(u32 bytes, nQVMDBG100::tStatus2& status) {
  if (!fits(bytes, status)) return 0;
  const u8* p = block_.getData() + position_;
  u64 value = 0;
  for (u32 i = 0; i < bytes; ++i) value |= static_cast<u64>(p[i]) << (8 * i);
  position_ += bytes;
  return value;
}

void tDelegatingControlParameterBlock::writeF64(f64 value, nQVMDBG100::tStatus2& status) {
  u64 bits;
  std::memcpy(&bits, &value, sizeof bits);
  writeU64(bits, status);
}

f64 tDelegatingControlParameterBlock::readF64(nQVMDBG100::tStatus2& status) {
  const u64 bits = readU64(status);
  f64 value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void tDelegatingControlParameterBlock::writeBytes(const void* data, u32 size, nQVMDBG100::tStatus2& status) {
  if (!fits(size, status)) return;
  if (size) std::memcpy(block_.getData() + position_, data, size);
  position_ += size;
}

void tDelegatingControlParameterBlock::readBytes(void* data, u32 size, nQVMDBG100::tStatus2& status) {
  if (!fits(size, status)) return;
  if (size) std::memcpy(data, block_.getData() + position_, size);
  position_ += size;
}

void tDelegatingControlParameterBlock::writeWideString(const char16_t* text, u32 length, nQVMDBG100::tStatus2& status) {
  // The size is summed in 64 bits; in 32 bits a length of 0x80000000 would wrap to 4 and pass.
  if (!fits(4 + 2 * static_cast<u64>(length), status)) return;
  writeU32(length, status);
  for (u32 i = 0; i < length; ++i) writeU16(static_cast<u16>(text[i]), status);
}

void tDelegatingControlParameterBlock::readWideString(nQVPAL100::tWString& text, nQVMDBG100::tStatus2& status) {
  if (!fits(4, status)) return;
  const u8* p = block_.getData() + position_;
  // The count is peeked without moving the cursor, so a string that is refused leaves it in front
  // of the count.
  const u32 length = static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
                     static_cast<u32>(p[3]) << 24;
  if (!fits(4 + 2 * static_cast<u64>(length), status)) return;
  if (!text.resize(length)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  position_ += 4;
  for (u32 i = 0; i < length; ++i) text[i] = static_cast<char16_t>(readU16(status));
}
}  // namespace nQVMRL100
