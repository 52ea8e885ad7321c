/*
 * Calibrates a 16-bit board either from the stored reference constant or from a voltage the user
 * applies. Both ways end in the same AI step, which searches the gain on the onboard reference;
 * they differ in where the target comes from. In the external run the onboard reference is
 * measured first, then used as the target and stored. The AI and AO steps are virtual, so a
 * derived class can change them without touching either sequence.
 */
#include "qvtnru/calibration/tT10lc16BitCalibrator.h"

#include "qvtnru/calibration/referenceConstant.h"
#include "qvtnru/device/tEEPROMRuntimeManager.h"

namespace nQVTNR100 {
void tT10lc16BitCalibrator::setSelfCalibrationInputs() {
  setGainInputs(kInputReference, kInputReferenceNegative, kInputGround, kInputGround);
  // Must come before the parking tests, which take their divisor from the context.
  prepareMeasurement(firstDivisor(), kCalibrationSamples);
}

void tT10lc16BitCalibrator::selfCalibrate(nQVMDBG100::tStatus2& status) { runSelfCalibration(true, status); }

void tT10lc16BitCalibrator::externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) {
  runExternalCalibration(referenceVolts, kInputExternal, kInputExternalNegative, true, status);
}

void tT10lc16BitCalibrator::runSelfCalibration(bool withAO, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  setSelfCalibrationInputs();
  openEEPROM(kEEPROMModeOrdinary, status);
  const f64 target = referenceTarget16Bit(readReferenceConstant(status));
  if (status.isNotFatal()) {
    presetAICaldacs(status);
    parkAICaldacs(status);
  }
  calibrateAIBipolar(target, status);
  if (!withAO) return;
  caldacs_->sendCode300ToAIBag(status);
  calibrateAOBipolar(status);
}

void tT10lc16BitCalibrator::runExternalCalibration(f64 referenceVolts, u32 positive, u32 negative, bool withAO,
                                                   nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  openEEPROM(kEEPROMModeExternalCalibration, status);
  // The AI step measures the onboard reference here too; the user's inputs serve only the ratio
  // measurement.
  setSelfCalibrationInputs();
  externalInputs_[0] = positive;
  externalInputs_[1] = negative;
  referenceVolts_ = measureOnboardReference(referenceVolts, status);
  // The target is the measured voltage as a code: 5.0 V gives 5.0 x 65536 / 10 = 32768.
  calibrateAIBipolar(referenceVolts_ * 65536.0 / 10.0, status);
  caldacs_->sendCode300ToAIBag(status);
  storeReference(status);
  if (withAO) calibrateAOBipolar(status);
}

void tT10lc16BitCalibrator::presetAICaldacs(nQVMDBG100::tStatus2& status) {
  // Caldacs 20, 22 and 24 are moved again by the parking tests; 23 has none and stays at 128.
  for (u32 caldac : {20u, 24u, 22u, 23u}) preset(caldac, 128, status);
}

f64 tT10lc16BitCalibrator::measureOnboardReference(f64 referenceVolts, nQVMDBG100::tStatus2& status) {
  presetAICaldacs(status);
  parkAICaldacs(status);
  return measureReferenceRatio(referenceVolts, externalInputs_[0], externalInputs_[1], status);
}

void tT10lc16BitCalibrator::calibrateAIBipolar(f64 target, nQVMDBG100::tStatus2& status) {
  // The target reaches only the gain row; the offset rows carry their own target of 0.0.
  runSteps(kAIBipolarSteps, {.target = target}, status);
}

void tT10lc16BitCalibrator::calibrateAOBipolar(nQVMDBG100::tStatus2& status) { runSteps(kAOBipolarSteps, {}, status); }

void tT10lc16BitCalibrator::storeReference(nQVMDBG100::tStatus2& status) {
  // For 5.001 V: 32774.5536 - 32768 = 6.5536, times 256 is 1677.7, stored as 1677.
  writeReferenceConstant(encodeReference16Bit(referenceVolts_), status);
}

f64 tT10lc16BitCalibrator::voltsToCode(f64 volts) { return 65536.0 * volts / 10.0; }
}  // namespace nQVTNR100
