/*
 * Passes the reference voltage on unchanged to the inherited calibration on the AO inputs.
 */
#include "qvtnru/calibration/tQUBX2730Calibrator.h"

namespace nQVTNR100 {
void tQUBX2730Calibrator::externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) {
  externalCalibrateOnAOInputs(referenceVolts, status);
}
}  // namespace nQVTNR100
