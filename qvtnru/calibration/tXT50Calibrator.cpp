/*
 * Calibrates the board from two entry points that share begin() and the step tables: unipolar AI,
 * then bipolar AI, then bipolar AO. AO goes last because its steps measure the outputs through AI
 * channels 300 and 301. Self calibration takes its target from the stored reference constant,
 * external calibration from the caller's voltage, and only the latter rewrites that constant.
 */
#include "qvtnru/calibration/tXT50Calibrator.h"

#include "qvtnru/calibration/referenceConstant.h"
#include "qvtnru/calibration/t756xCalibrator.h"

namespace nQVTNR100 {
void tXT50Calibrator::begin(u32 a1, u32 a2, nQVMDBG100::tStatus2& status) {
  preset(20, 128, status);
  preset(21, 128, status);
  ai_->sendADCControl(status);
  setGainInputs(a1, a2, kInputGround, kInputGround);
  prepareMeasurement(firstDivisor(), kCalibrationSamples);
}

void tXT50Calibrator::selfCalibrate(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  begin(kInputReference, kInputReferenceNegative, status);
  openEEPROM(kEEPROMModeOrdinary, status);
  const f64 r = referenceTarget756x(readReferenceConstant(status));
  // The unipolar target is twice the bipolar one: r = 15000 gives 30000 here. The external path
  // keeps the same ratio by halving k.
  calibrateAIUnipolar(2.0 * r, status);
  calibrateAIBipolar(r, status);
  caldacs_->sendCode300ToAIBag(status);
  calibrateAOBipolar(status);
}

void tXT50Calibrator::externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  begin(kInputExternal, kInputExternalNegative, status);
  const f64 k = voltsToCode(referenceVolts);
  openEEPROM(kEEPROMModeExternalCalibration, status);
  calibrateAIUnipolar(k, status);
  calibrateAIBipolar(k * 0.5, status);
  caldacs_->sendCode300ToAIBag(status);
  // Must follow both AI runs, since it measures the onboard reference through the input they have
  // just calibrated.
  storeReference(status);
  calibrateAOBipolar(status);
}

void tXT50Calibrator::calibrateAIUnipolar(f64 target, nQVMDBG100::tStatus2& status) {
  runSteps(kAIUnipolarSteps, {.target = target}, status);
}

void tXT50Calibrator::calibrateAIBipolar(f64 target, nQVMDBG100::tStatus2& status) {
  runSteps(kAIBipolarSteps, {.target = target}, status);
}

void tXT50Calibrator::calibrateAOBipolar(nQVMDBG100::tStatus2& status) { runSteps(kAOBipolarSteps, {}, status); }

void tXT50Calibrator::storeReference(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  writeReferenceConstant(encodeReference756x(readOnboardReference(ai_, *context_, status)), status);
}

f64 tXT50Calibrator::voltsToCode(f64 volts) { return voltsToCode756x(volts); }
}  // namespace nQVTNR100
