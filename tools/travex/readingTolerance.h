#pragma once
// How near an emulated board's readings must come to what they were given. An AI reading: half a
// code of the converter's rounding, up to one code of its noise and half a code of the scaling back
// to volts, on the range read; a gain or offset error of more than a few codes falls outside. An
// output: one code of its DAC.
#include <cmath>
#include <cstdio>
#include <string>

#include "emulator/tBoardModel.h"

namespace nTravex {
// Volts of two codes of a `bits`-bit converter over +-rangeVolts (the model's full scale for 0).
inline f64 aiTolerance(const nTarnEmu::tBoardModel& model, f64 rangeVolts = 0.0) {
  const f64 range = rangeVolts > 0.0 ? rangeVolts : model.aiFullScale;
  return 2.0 * (2.0 * range / std::ldexp(1.0, static_cast<int>(model.adcBits)));
}

// Volts of one code of the board's DACs.
inline f64 dacStep(const nTarnEmu::tBoardModel& model) {
  return 2.0 * model.aoFullScale / std::ldexp(1.0, static_cast<int>(model.dacBits));
}

// True when `volts` lies within `tolerance` of `input`; otherwise false with "WHAT read V V where
// the input is V V" added to `failure` ("; " between).
inline bool voltsMatch(const std::string& what, f64 volts, f64 input, f64 tolerance, std::string& failure) {
  if (std::fabs(volts - input) <= tolerance) return true;
  char text[160];
  std::snprintf(text, sizeof text, "%s read %.4f V where the input is %.4f V (within %.4f V)", what.c_str(), volts,
                input, tolerance);
  failure += (failure.empty() ? "" : "; ") + std::string(text);
  return false;
}
}  // namespace nTravex
