/*
 * Runs a board's self or external calibration. Either way the two gain caldacs are first put at
 * 128, the ADC control is sent and the EEPROM and inputs are made ready; then the AI steps run on
 * the unipolar and after that the bipolar range, with AO last. The AI target comes from the stored
 * reference constant in self calibration and from the caller's volts in external calibration,
 * which also renews that constant. The public entry points only pass on whether AO takes part.
 */
#include "qvtnru/calibration/t756xCalibrator.h"

#include "qvtnru/calibration/referenceConstant.h"
#include "qvtnru/calibration/tAIGainInputReader.h"

namespace nQVTNR100 {
const tExactInterval* tenVoltRange(const tDACCalibrator& context) {
  nQVMDBG100::tStatus2 lookup;
  const tExactInterval* half = context.findRangeForGain(0.5f, kPolarityBipolar, lookup);
  if (tExactValue::toDouble(half->high) == 10.0) return half;
  const tExactInterval* one = context.findRangeForGain(1.0f, kPolarityBipolar, lookup);
  // If neither range ends at exactly 10 V, the gain 0.5 range is the fallback.
  return tExactValue::toDouble(one->high) == 10.0 ? one : half;
}

f64 readOnboardReference(iAIRuntimeManager* ai, const tDACCalibrator& context, nQVMDBG100::tStatus2& status) {
  tAIGainInputReader reader(ai, kInputReference, kInputReferenceNegative, kInputGround, kInputGround,
                            tenVoltRange(context), 0, context.divisor());
  return reader.read(kCalibrationSamples, status);
}

void t756xCalibrator::selfCalibrate(nQVMDBG100::tStatus2& status) { runSelfCalibration(true, status); }

void t756xCalibrator::externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) {
  runExternalCalibration(referenceVolts, true, status);
}

void t756xCalibrator::runSelfCalibration(bool withAO, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  preset(20, 128, status);
  preset(21, 128, status);
  ai_->sendADCControl(status);
  setGainInputs(kInputReference, kInputReferenceNegative, kInputGround, kInputGround);
  prepareMeasurement(firstDivisor(), kCalibrationSamples);
  openEEPROM(kEEPROMModeOrdinary, status);
  const f64 r = referenceTarget756x(readReferenceConstant(status));
  calibrateAIUnipolar(2.0 * r, status);
  calibrateAIBipolar(r, status);
  if (!withAO) return;
  caldacs_->sendCode300ToAIBag(status);
  calibrateAOUnipolar(status);
  calibrateAOBipolar(status);
}

void t756xCalibrator::runExternalCalibration(f64 referenceVolts, bool withAO, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  preset(20, 128, status);
  preset(21, 128, status);
  ai_->sendADCControl(status);
  openEEPROM(kEEPROMModeExternalCalibration, status);
  setGainInputs(kInputExternal, kInputExternalNegative, kInputGround, kInputGround);
  prepareMeasurement(firstDivisor(), kCalibrationSamples);
  const f64 k = voltsToCode(referenceVolts);
  // The bipolar range spreads its codes over twice the span, so the same volts give half the code:
  // 5 V makes k about 32768.5, and the bipolar target is about 16384.25.
  calibrateAIUnipolar(k, status);
  calibrateAIBipolar(k * 0.5, status);
  caldacs_->sendCode300ToAIBag(status);
  // The onboard reference is measured only after the AI steps have been run against the external
  // volts, so the stored constant carries this calibration over to later self calibrations.
  storeReference(status);
  if (!withAO) return;
  calibrateAOUnipolar(status);
  calibrateAOBipolar(status);
}

void t756xCalibrator::calibrateAIUnipolar(f64 target, nQVMDBG100::tStatus2& status) {
  runSteps(kAIUnipolarSteps, {.target = target}, status);
}

void t756xCalibrator::calibrateAIBipolar(f64 target, nQVMDBG100::tStatus2& status) {
  runSteps(kAIBipolarSteps, {.target = target}, status);
}

void t756xCalibrator::calibrateAOUnipolar(nQVMDBG100::tStatus2& status) { runSteps(kAOUnipolarSteps, {}, status); }

void t756xCalibrator::calibrateAOBipolar(nQVMDBG100::tStatus2& status) { runSteps(kAOBipolarSteps, {}, status); }

void t756xCalibrator::storeReference(nQVMDBG100::tStatus2& status) {
  // With a status already fatal nothing is read or written here.
  if (status.isFatal()) return;
  writeReferenceConstant(encodeReference756x(readOnboardReference(ai_, *context_, status)), status);
}

f64 t756xCalibrator::voltsToCode(f64 volts) { return voltsToCode756x(volts); }
}  // namespace nQVTNR100
