/*
 * Runs the base's self and external sequences with the AO flag off, so neither reaches
 * calibrateAOBipolar.
 */
#include "qvtnru/calibration/tT10lc16BitNoAoCalibrator.h"

namespace nQVTNR100 {
void tT10lc16BitNoAoCalibrator::selfCalibrate(nQVMDBG100::tStatus2& status) { runSelfCalibration(false, status); }

void tT10lc16BitNoAoCalibrator::externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) {
  runExternalCalibration(referenceVolts, kInputExternal, kInputExternalNegative, false, status);
}

void tT10lc16BitNoAoCalibrator::externalCalibrateOnAOInputs(f64 referenceVolts, nQVMDBG100::tStatus2& status) {
  // 301 is the positive input and 300 the negative; swapped, the external reading would change
  // sign.
  runExternalCalibration(referenceVolts, kInputAO1, kInputAO0, false, status);
}
}  // namespace nQVTNR100
