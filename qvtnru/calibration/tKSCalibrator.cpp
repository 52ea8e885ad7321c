/*
 * Passes the reference voltage on unchanged to the inherited calibration on the AO inputs.
 */
#include "qvtnru/calibration/tKSCalibrator.h"

namespace nQVTNR100 {
void tKSCalibrator::externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) {
  externalCalibrateOnAOInputs(referenceVolts, status);
}
}  // namespace nQVTNR100
