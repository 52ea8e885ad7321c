/*
 * Converts between codes and volts for a given width, coding and full scale, applying the gain
 * error before the offset.
 */
#include "emulator/tAnalogModel.h"

#include <cmath>

namespace nTarnEmu {
f64 dacVoltage(u16 code, u32 bits, tDACCoding coding, f64 fullScale, const tConverterErrors& errors) {
  const u32 mask = (1u << bits) - 1u;
  const i32 half = 1 << (bits - 1);
  const i32 raw = static_cast<i32>(code & mask);
  i32 value;
  if (coding == tDACCoding::kTwosComplement) {
    // In 12 bits over 10 V, code 0xC00 is 3072 - 4096 = -1024, or -5 V; in the other coding it is
    // 3072 - 2048 = 1024, or +5 V.
    value = raw >= half ? raw - (1 << bits) : raw;
  } else {
    value = raw - half;
  }
  const f64 ideal = static_cast<f64>(value) / half * fullScale;
  return ideal * (1.0 + errors.gain) + errors.offset;
}

u16 adcCode(f64 volts, u32 bits, bool unipolar, f64 fullScale, const tConverterErrors& errors) {
  const f64 seen = volts * (1.0 + errors.gain) + errors.offset;
  if (unipolar) {
    const f64 top = static_cast<f64>((1u << bits) - 1u);
    const f64 code = roundHalfAway(seen / fullScale * static_cast<f64>(1u << bits));
    return static_cast<u16>(code < 0.0 ? 0.0 : (code > top ? top : code));
  }
  const f64 half = static_cast<f64>(1u << (bits - 1));
  f64 code = roundHalfAway(seen / fullScale * half);
  if (code < -half) code = -half;
  // Full scale itself has no code: 10 V gives 2048 in 12 bits and is clamped to 2047.
  if (code > half - 1.0) code = half - 1.0;
  // Goes through i16 because converting a negative floating-point value straight to an unsigned
  // type is undefined.
  return static_cast<u16>(static_cast<i16>(code));
}
}  // namespace nTarnEmu
