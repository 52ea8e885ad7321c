#pragma once
// The code-to-volts step of the board-temperature measurement.
#include "framework/pal/tTypes.h"

namespace nQVTNR100 {
class iCalibrationTemperatureDataScalar {
 public:
  virtual ~iCalibrationTemperatureDataScalar() = default;
  // Volts for a raw ADC code.
  virtual f64 scale(f64 code) const = 0;
};
}  // namespace nQVTNR100
