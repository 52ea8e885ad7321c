#pragma once
// What the device client gives a calibration-temperature object that it creates by name: the device
// it measures.
#include "framework/mrl/tDriverProxy.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/device/tTNCalibrationTemperatureDataScalar.h"

namespace nQVTNR100 {
class iCalibrationTemperatureSetUp : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVTNR100::iCalibrationTemperatureSetUp)
  ~iCalibrationTemperatureSetUp() override = default;
  // The object keeps a duplicate of `proxy`; the board may be null; the scalar stays the client's.
  virtual void setUp(nQVMRL120::tDriverProxy& proxy, const tBoardDescriptor* board,
                     const iCalibrationTemperatureDataScalar* scalar, u32 simulated, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVTNR100
