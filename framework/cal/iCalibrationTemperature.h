#pragma once
// The board temperature that calibration results depend on.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"

namespace nQVCAL100 {
class QV_FRAMEWORK_API iCalibrationTemperature : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVCAL100::iCalibrationTemperature)
  ~iCalibrationTemperature() override = default;
  // Degrees Celsius.
  virtual f64 getTemperature(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVCAL100
