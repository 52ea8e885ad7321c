#pragma once
// The input of eepromFuzz: the board (u8, an index into kEEPROMBoards), a password to open a
// calibration session with (a chunk of UTF-16 units, low byte first), then the EEPROM's bytes (the
// rest; a shorter image keeps the bytes of the last one beyond it).
#include "tests/fuzz/fuzzSupport.h"

namespace nFuzz {
// A 16-bit board with the marker bytes and analog output, and a 12-bit one.
inline constexpr u32 kEEPROMBoards[] = {0x18B0, 0x1350};
inline constexpr u32 kEEPROMBoardCount = sizeof kEEPROMBoards / sizeof kEEPROMBoards[0];

inline tBytes eepromInput(u8 board, const std::u16string& password, const tBytes& image) {
  tBytes out;
  putU8(out, board);
  tBytes units;
  for (char16_t c : password) putU16(units, static_cast<u16>(c));
  putChunk(out, units);
  putBytes(out, image);
  return out;
}
}  // namespace nFuzz
