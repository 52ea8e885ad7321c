#pragma once
// The analog model of the converters: DAC codes to output volts and input volts to ADC codes, each
// with a gain and an offset error.
#include "emulator/tBoardModel.h"

namespace nTarnEmu {
constexpr u32 kMaxDACCount = 2;

struct tConverterErrors {
  f64 gain = 0.0;    // relative: 0.001 reads 0.1 % high
  f64 offset = 0.0;  // volts
};

// std::round (halves away from zero), inline: it runs once for every conversion.
inline f64 roundHalfAway(f64 x) {
  if (!(x > -4.5e15 && x < 4.5e15)) return x;  // integral already, or not a number
  const f64 t = static_cast<f64>(static_cast<i64>(x));
  const f64 d = x - t;  // exact
  return d >= 0.5 ? t + 1.0 : (d <= -0.5 ? t - 1.0 : t);
}

// The output of a DAC of `bits` bits holding the low `bits` bits of `code`.
f64 dacVoltage(u16 code, u32 bits, tDACCoding coding, f64 fullScale, const tConverterErrors& errors);

// The code an ADC of `bits` bits gives for `volts`, clamped to its range: bipolar codes are two's
// complement over +-fullScale (sign-extended to 16 bits), unipolar codes straight binary over
// 0 .. fullScale.
u16 adcCode(f64 volts, u32 bits, bool unipolar, f64 fullScale, const tConverterErrors& errors);
}  // namespace nTarnEmu
