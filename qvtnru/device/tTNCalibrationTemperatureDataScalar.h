#pragma once
// Volts of an ADC code on the board's +-10 V input range, built once per device by the device
// client.
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/device/iCalibrationTemperatureDataScalar.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNR100 {
class tTNCalibrationTemperatureDataScalar : public iCalibrationTemperatureDataScalar, public tPlatformObject {
 public:
  explicit tTNCalibrationTemperatureDataScalar(const tBoardDescriptor* board) : board_(board) {}
  // 20 V / 2^bits per code of the board's ADC; 0.0 for code 0 and for a board without an ADC record.
  f64 scale(f64 code) const override;

 private:
  const tBoardDescriptor* board_;
};
}  // namespace nQVTNR100
