/*
 * Calibrates bipolar AO by handing this class's step table to runSteps.
 */
#include "qvtnru/calibration/t7524Calibrator.h"

namespace nQVTNR100 {
void t7524Calibrator::calibrateAOBipolar(nQVMDBG100::tStatus2& status) { runSteps(kAOBipolarSteps, {}, status); }
}  // namespace nQVTNR100
