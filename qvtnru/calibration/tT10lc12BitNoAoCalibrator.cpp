/*
 * Runs the AI gain step and the reference measurement with a swept caldac as stimulus, so that
 * neither drives an AO channel. The base supplies the rest: runSwept checks the gain and runs the
 * step table, and storeMeasuredReference takes both readers and derives the constant from them.
 */
#include "qvtnru/calibration/tT10lc12BitNoAoCalibrator.h"

#include "qvtnru/calibration/tCaldacSweepingAIGainInputReader.h"

namespace nQVTNR100 {
void tT10lc12BitNoAoCalibrator::calibrateAISwept(f64 target, f64 gain, nQVMDBG100::tStatus2& status) {
  runSwept(kAISweptSteps, target, gain, "source/qvmfxr/zrk/tarnseries/cal/calibrators/tT10lc12BitNoAoCalibrator", 86,
           status);
}

void tT10lc12BitNoAoCalibrator::measureReference(f64 referenceVolts, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const tExactInterval* range = referenceRange();
  const u32 divisor = secondDivisor();
  tCaldacSweepingAIGainInputReader external(ai_, caldacs_, kStimulusCaldac, 20, kInputExternal,
                                            kInputExternalNegative, kInputExternal, kExternalInputB2, range, 1,
                                            divisor, 8, 1.0, 9.0, kReferenceSweepPoints);
  // Range, divisor and sweep must match the external reader's, because only the ratio of the two
  // readings is used.
  tCaldacSweepingAIGainInputReader onboard(ai_, caldacs_, kStimulusCaldac, 20, kInputAO0, kInputReference, kInputAO0,
                                           kInputGround, range, 1, divisor, 8, 1.0, 9.0, kReferenceSweepPoints);
  storeMeasuredReference(referenceVolts, external, onboard, status);
}
}  // namespace nQVTNR100
