/*
 * Holds what the 12-bit calibrators share: the external sequence, the choice of sweep for a gain,
 * and the measurement and encoding of the onboard reference. An external calibration first
 * calibrates the AI at gain 0.5 on the user's reference, then measures the onboard one through
 * that AI, and last enters runCalibration, which the derived class supplies. The computed constant
 * travels in referenceConstant_: storeMeasuredReference sets it and startRun hands it back, so the
 * measurement must precede runCalibration(1).
 */
#include "qvtnru/calibration/tTN12BitCalibratorBase.h"

#include <cmath>

#include "qvtnru/calibration/referenceConstant.h"
#include "qvtnru/calibration/tSweepingAIGainInputReader.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
namespace {
constexpr const char* kSource = "source/qvmfxr/zrk/tarnseries/cal/calibrators/tTN12BitCalibratorBase";
constexpr f64 kGainTolerance = 1e-7;
constexpr f64 kSweepStartVolts = 1.0;
constexpr f64 kReferenceSweepEndVolts = 9.0;
constexpr u32 kAOSweepBits = 12;
}  // namespace

void tTN12BitCalibratorBase::selfCalibrate(nQVMDBG100::tStatus2& status) { runCalibration(0, status); }

void tTN12BitCalibratorBase::externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  setGainInputs(kInputExternal, kInputExternalNegative, kInputExternal, kExternalInputB2);
  openEEPROM(kEEPROMModeExternalCalibration, status);
  // Set before the swept step because its searches use these settings; startRun sets them again
  // for the final run.
  prepareMeasurement(secondDivisor(), kCalibrationSamples);
  // Gain 0.5 covers -10 V to 10 V, hence the span of 20: a 5 V reference gives 5 x 4096 / 20 =
  // 1024.
  calibrateAISwept(voltsToCodeInSpan(referenceVolts, 20.0), 0.5, status);
  measureReference(referenceVolts, status);
  runCalibration(1, status);
}

void tTN12BitCalibratorBase::calibrateAIBipolar(f64, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  raiseAtLine(status, kStatusCalibrationStepRefused, kSource, 92);
}

void tTN12BitCalibratorBase::storeReference(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  raiseAtLine(status, kStatusReferenceNotStored, kSource, 219);
}

f64 tTN12BitCalibratorBase::voltsToCode(f64 volts) { return voltsToCodeInSpan(volts, 10.0); }

f64 tTN12BitCalibratorBase::voltsToCodeInSpan(f64 volts, f64 span) { return volts * 4096.0 / span; }

i32 tTN12BitCalibratorBase::encodeInSpan(f64 volts, f64 span, f64 centre) {
  // The factor 256 keeps eight fractional bits of a code. With span 10 and centre 2048, 5.01 V is
  // code 2052.096, and 4.096 x 256 = 1048.576 is stored as 1048.
  return truncateReference((voltsToCodeInSpan(volts, span) - centre) * 256.0);
}

i16 tTN12BitCalibratorBase::startRun(u32 external, nQVMDBG100::tStatus2& status) {
  // Replaces the external input pairs that externalCalibrate set, so the final AI step compares AO
  // 0 with the onboard reference and with ground.
  setGainInputs(kInputAO0, kInputReference, kInputAO0, kInputGround);
  prepareMeasurement(secondDivisor(), kCalibrationSamples);
  // The cast keeps the low 16 bits, just as writeConstant does, so both kinds of run derive their
  // target from the same value. The EEPROM stays open in the mode externalCalibrate chose.
  if (external != 0) return static_cast<i16>(referenceConstant_);
  openEEPROM(kEEPROMModeOrdinary, status);
  return readReferenceConstant(status);
}

void tTN12BitCalibratorBase::runSwept(std::span<const tCalibrationStep> steps, f64 target, f64 gain,
                                      const char* source, u32 line, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  tStepArguments arguments;
  // The source and line are only used to report a refused gain; in that case no row runs and no
  // constant is written.
  if (sweptArguments(target, gain, source, line, arguments, status)) runSteps(steps, arguments, status);
}

bool tTN12BitCalibratorBase::sweptArguments(f64 target, f64 gain, const char* source, u32 line,
                                            tStepArguments& arguments, nQVMDBG100::tStatus2& status) {
  f64 endVolts;
  // A gain that is not a number fails both comparisons and is refused like any other unsupported
  // gain.
  if (std::fabs(gain - 0.5) <= kGainTolerance) {
    endVolts = kReferenceSweepEndVolts;
  } else if (std::fabs(gain - 1.0) <= kGainTolerance) {
    endVolts = 4.0;
  } else {
    raiseAtLine(status, kStatusCalibrationStepRefused, source, static_cast<i32>(line));
    return false;
  }
  // Assigned only once the gain is accepted, so after a refusal the caller's arguments are
  // unchanged.
  arguments = {.target = target, .sweepGain = static_cast<f32>(gain), .sweepStartVolts = kSweepStartVolts,
               .sweepEndVolts = endVolts};
  return true;
}

const tExactInterval* tTN12BitCalibratorBase::referenceRange() const {
  nQVMDBG100::tStatus2 lookup;
  return context_->findRangeForGain(0.5f, kPolarityBipolar, lookup);
}

void tTN12BitCalibratorBase::measureReference(f64 referenceVolts, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const tExactInterval* range = referenceRange();
  const u32 divisor = secondDivisor();
  // Sweeps AO 0 itself, from 1 V to 9 V, with the user's reference on the other side of the
  // comparison; the onboard reader below repeats the same sweep.
  tSweepingAIGainInputReader external(ai_, ao_, kInputExternal, kInputExternalNegative, kInputExternal,
                                      kExternalInputB2, range, 1, divisor, kAOSweepBits, kSweepStartVolts,
                                      kReferenceSweepEndVolts, kReferenceSweepPoints);
  tSweepingAIGainInputReader onboard(ai_, ao_, kInputAO0, kInputReference, kInputAO0, kInputGround, range, 1, divisor,
                                     kAOSweepBits, kSweepStartVolts, kReferenceSweepEndVolts, kReferenceSweepPoints);
  storeMeasuredReference(referenceVolts, external, onboard, status);
}

void tTN12BitCalibratorBase::storeMeasuredReference(f64 referenceVolts, iInputReader& external, iInputReader& onboard,
                                                    nQVMDBG100::tStatus2& status) {
  const f64 e = external.read(kReferenceSamples, status);
  const f64 r = onboard.read(kReferenceSamples, status);
  // After a failed reading, both referenceConstant_ and the stored constant keep their former
  // values.
  if (status.isFatal()) return;
  // A scale error common to both readings cancels in the ratio. If the user's 5.0 V reads 1020 and
  // the onboard reference 1022, the latter is 1022 x 5.0 / 1020 = 5.0098 V.
  const i32 c = referenceToConstant(r * referenceVolts / e, status);
  referenceConstant_ = c;
  writeReferenceConstant(c, status);
}
}  // namespace nQVTNR100
