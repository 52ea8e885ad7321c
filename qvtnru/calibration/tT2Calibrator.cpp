/*
 * Calibrates a 12-bit board in one sequence, runCalibration, which serves both self and external
 * calibration: the swept AI step at gain 1.0, the bag code, then unipolar and bipolar AO. The AI
 * step is split into two tables so that the unipolar ground offsets can run between them.
 */
#include "qvtnru/calibration/tT2Calibrator.h"

#include "qvtnru/calibration/referenceConstant.h"
#include "qvtnru/calibration/tT10lc12BitCalibrator.h"

namespace nQVTNR100 {
void tT2Calibrator::calibrateAIUnipolar(f64, nQVMDBG100::tStatus2& status) { runSteps(kAIUnipolarSteps, {}, status); }

void tT2Calibrator::calibrateAOUnipolar(nQVMDBG100::tStatus2& status) { runSteps(kAOUnipolarSteps, {}, status); }

void tT2Calibrator::calibrateAOBipolar(nQVMDBG100::tStatus2& status) {
  runSteps(tT10lc12BitCalibrator::kAOBipolarSteps, {}, status);
}

i32 tT2Calibrator::referenceToConstant(f64 volts, nQVMDBG100::tStatus2&) {
  // 2048 is the code of 5 V in a 10 V span, so 5 V is stored as 0.
  return encodeInSpan(volts, 10.0, 2048.0);
}

void tT2Calibrator::runCalibration(u32 external, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const i16 c = startRun(external, status);
  calibrateAISwept(referenceTargetT2(c), 1.0, status);
  caldacs_->sendCode300ToAIBag(status);
  calibrateAOUnipolar(status);
  calibrateAOBipolar(status);
}

void tT2Calibrator::calibrateAISwept(f64 target, f64 gain, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  tStepArguments arguments;
  if (!sweptArguments(target, gain, "source/qvmfxr/zrk/tarnseries/cal/calibrators/tT2Calibrator", 191, arguments,
                      status))
    return;
  runSteps(kAISweptGainSteps, arguments, status);
  calibrateAIUnipolar(target, status);
  // Has to follow the unipolar offsets: they move caldac 24 without storing its code, and this
  // search sets it again and writes constant 24.
  runSteps(kAISweptPostgainSteps, arguments, status);
}
}  // namespace nQVTNR100
