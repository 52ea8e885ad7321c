/*
 * Calibrates a board's analog input first and its output second, by passing step tables to
 * runSteps. Both entry points set up the measurement and preset the caldacs before the first step.
 * They differ in the target: a self-calibration derives it from the stored reference constant,
 * while an external one measures the applied reference and stores the result for later
 * self-calibrations.
 */
#include "qvtnru/calibration/tXT3Calibrator.h"

#include "qvtnru/calibration/referenceConstant.h"
#include "qvtnru/calibration/t756xCalibrator.h"
#include "qvtnru/calibration/tT10lcAddedAoCalibrator.h"

namespace nQVTNR100 {
void tXT3Calibrator::prepare() {
  setGainInputs(kInputReference, kInputReferenceNegative, kInputGround, kInputGround);
  prepareMeasurement(firstDivisor(), kSamples);
}

void tXT3Calibrator::presetAndPark(nQVMDBG100::tStatus2& status) {
  for (u32 caldac : {20u, 21u, 24u, 25u, 22u, 23u}) preset(caldac, 128, status);
  parkAICaldacs(status);
}

void tXT3Calibrator::selfCalibrate(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  prepare();
  openEEPROM(kEEPROMModeOrdinary, status);
  const f64 target = referenceTarget16Bit(readReferenceConstant(status));
  // Without a readable constant there is no valid target, so the caldacs are not preset.
  if (status.isNotFatal()) presetAndPark(status);
  calibrateAIBipolar(target, status);
  caldacs_->sendCode300ToAIBag(status);
  calibrateAOUnipolar(status);
  calibrateAOBipolar(status);
}

void tXT3Calibrator::externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  openEEPROM(kEEPROMModeExternalCalibration, status);
  prepare();
  presetAndPark(status);
  referenceVolts_ = measureReferenceRatio(referenceVolts, kInputExternal, kInputExternalNegative, status);
  // Scales volts to a code at 65536 codes per 10 V: a measured 5.0 gives a target of 32768.
  calibrateAIBipolar(referenceVolts_ * 65536.0 / 10.0, status);
  caldacs_->sendCode300ToAIBag(status);
  storeReference(status);
  calibrateAOUnipolar(status);
  calibrateAOBipolar(status);
}

void tXT3Calibrator::calibrateAIUnipolar(f64, nQVMDBG100::tStatus2& status) { runSteps(kAIUnipolarSteps, {}, status); }

void tXT3Calibrator::calibrateAIBipolar(f64 target, nQVMDBG100::tStatus2& status) {
  runSteps(kAIBipolarOffsetSteps, {.target = target}, status);
  // The unipolar steps must sit between the offset and postgain steps; they ignore the target
  // passed to them.
  calibrateAIUnipolar(target, status);
  runSteps(kAIBipolarPostgainSteps, {.target = target}, status);
}

void tXT3Calibrator::calibrateAOUnipolar(nQVMDBG100::tStatus2& status) { runSteps(kAOUnipolarSteps, {}, status); }

void tXT3Calibrator::calibrateAOBipolar(nQVMDBG100::tStatus2& status) {
  runSteps(tT10lcAddedAoCalibrator::kAOBipolarSteps, {}, status);
}

void tXT3Calibrator::storeReference(nQVMDBG100::tStatus2& status) {
  writeReferenceConstant(encodeReference16Bit(referenceVolts_), status);
}

f64 tXT3Calibrator::voltsToCode(f64 volts) { return voltsToCode756x(volts); }
}  // namespace nQVTNR100
