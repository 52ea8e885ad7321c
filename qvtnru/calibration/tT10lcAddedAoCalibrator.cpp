/*
 * Runs the bipolar AO step table with default step arguments.
 */
#include "qvtnru/calibration/tT10lcAddedAoCalibrator.h"

namespace nQVTNR100 {
void tT10lcAddedAoCalibrator::calibrateAOBipolar(nQVMDBG100::tStatus2& status) {
  runSteps(kAOBipolarSteps, {}, status);
}
}  // namespace nQVTNR100
