#pragma once
// The code-to-volts step of the board-temperature measurement, built once per device by the device
// client.
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNR100 {
class iCalibrationTemperatureDataScalar {
 public:
  virtual ~iCalibrationTemperatureDataScalar() = default;
  // Volts for a raw ADC code.
  virtual f64 scale(f64 code) const = 0;
};

class tTNCalibrationTemperatureDataScalar : public iCalibrationTemperatureDataScalar {
 public:
  explicit tTNCalibrationTemperatureDataScalar(const tBoardDescriptor* board) : board_(board) {}
  // 20 V / 2^bits per code of the board's ADC; 0.0 for code 0 and for a board without an ADC record.
  f64 scale(f64 code) const override;

  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p) noexcept;

 private:
  const tBoardDescriptor* board_;
};
}  // namespace nQVTNR100
