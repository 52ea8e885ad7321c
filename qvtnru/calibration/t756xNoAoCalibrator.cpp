/*
 * Runs the inherited self and external calibration with the AO flag false, so both return before
 * the AO steps.
 */
#include "qvtnru/calibration/t756xNoAoCalibrator.h"

namespace nQVTNR100 {
void t756xNoAoCalibrator::selfCalibrate(nQVMDBG100::tStatus2& status) { runSelfCalibration(false, status); }

void t756xNoAoCalibrator::externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) {
  runExternalCalibration(referenceVolts, false, status);
}
}  // namespace nQVTNR100
