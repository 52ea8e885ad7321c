/*
 * Runs the calibration of these boards as two step tables, the AI steps aimed at a target made
 * from the constant that startRun returns, then the bipolar AO steps.
 */
#include "qvtnru/calibration/tT10lc12BitCalibrator.h"

#include "qvtnru/calibration/referenceConstant.h"

namespace nQVTNR100 {
void tT10lc12BitCalibrator::calibrateAOBipolar(nQVMDBG100::tStatus2& status) { runSteps(kAOBipolarSteps, {}, status); }

i32 tT10lc12BitCalibrator::referenceToConstant(f64 volts, nQVMDBG100::tStatus2&) {
  return encodeInSpan(volts, 20.0, 1024.0);
}

void tT10lc12BitCalibrator::runCalibration(u32 external, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const i16 c = startRun(external, status);
  calibrateAISwept(referenceTarget12Bit(c), 1.0, status);
  // AI is finished before AO begins because the AO steps measure their outputs through AI
  // channels.
  caldacs_->sendCode300ToAIBag(status);
  calibrateAOBipolar(status);
}

void tT10lc12BitCalibrator::calibrateAISwept(f64 target, f64 gain, nQVMDBG100::tStatus2& status) {
  runSwept(kAISweptSteps, target, gain, "source/qvmfxr/zrk/tarnseries/cal/calibrators/tT10lc12BitCalibrator", 142,
           status);
}
}  // namespace nQVTNR100
