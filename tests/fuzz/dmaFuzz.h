#pragma once
// The input of dmaFuzz. The companion's answer to the ring's opening: its code (u8), where the
// ring lies (u8: inside a mapping, at 0, or outside every mapping), the mapping's size (u16), the
// ring's offset in it (u16) and the bytes from the ring's address on (a chunk); then a header word
// (u8) and value (u32) the companion writes when the tap registers its event. Then the steps, each
// an op (u8) and its operands, until the input ends.
#include "tests/fuzz/fuzzSupport.h"

namespace nFuzz {
enum eRingPlace : u8 { kRingInside = 0, kRingNull = 1, kRingUnmapped = 2 };
inline constexpr u32 kRingPlaceCount = 3;

enum eRingStep : u8 {
  kStepRead = 0,         // scans (u8), buffer bytes (u16): one readScans, timeout 0
  kStepWriteSample = 1,  // position (u16, bytes from the ring's address), value (u16): the companion writes
  kStepWriteWord = 2,    // header word (u8), value (u32): the companion rewrites the header
  kStepReopen = 3,       // the supervisor's stop and start: close the ring, open it again
};
inline constexpr u32 kRingStepCount = 4;

inline constexpr u8 kNoWord = 0xFF;

inline void putRingOpen(tBytes& out, u8 place, u16 mapped, u16 offset, const tBytes& ring, u8 word = kNoWord,
                        u32 value = 0) {
  putU8(out, 0);
  putU8(out, place);
  putU16(out, mapped);
  putU16(out, offset);
  putChunk(out, ring);
  putU8(out, word);
  putU32(out, value);
}
inline void putRead(tBytes& out, u8 scans, u16 bufferBytes) {
  putU8(out, kStepRead);
  putU8(out, scans);
  putU16(out, bufferBytes);
}
inline void putWriteSample(tBytes& out, u16 position, u16 value) {
  putU8(out, kStepWriteSample);
  putU16(out, position);
  putU16(out, value);
}
inline void putWriteWord(tBytes& out, u8 word, u32 value) {
  putU8(out, kStepWriteWord);
  putU8(out, word);
  putU32(out, value);
}
}  // namespace nFuzz
