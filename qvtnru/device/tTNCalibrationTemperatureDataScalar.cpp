/*
 * Scales an ADC code linearly to volts: with 16 bits, code 16384 gives 20 / 65536 * 16384 = 5 V.
 */
#include "qvtnru/device/tTNCalibrationTemperatureDataScalar.h"

namespace nQVTNR100 {
f64 tTNCalibrationTemperatureDataScalar::scale(f64 code) const {
  if (code == 0.0 || !board_ || !board_->ai || !board_->ai->converter || !board_->ai->converter->adc) return 0.0;
  const u32 bits = board_->ai->converter->adc->resolutionBits;
  // Shifting a 32-bit value by 32 or more is undefined, so such widths yield 0.0.
  const u32 steps = bits < 32 ? (1u << bits) : 0;
  if (steps == 0) return 0.0;
  return 20.0 / steps * code;
}
}  // namespace nQVTNR100
