/*
 * Turns tables of calibration steps into caldac searches and EEPROM writes for the board
 * calibrators built on it. A calibration sets the gain inputs and measurement settings and opens
 * the EEPROM; then runSteps passes each row to runStep, which presets a caldac or calls the
 * matching search, and writes the resulting code to the row's constant if it has one. The parking
 * tests and the reference ratio read the AI through readers of their own, with the divisor held by
 * the context. initialize has to come first, since the collaborator pointers start out null.
 */
#include "qvtnru/calibration/tTNBoardCalibrator.h"

#include "qvtnru/calibration/referenceConstant.h"
#include "qvtnru/calibration/tAIGainInputReader.h"
#include "qvtnru/calibration/tAIPostgainOffsetReader.h"
#include "qvtnru/calibration/tAIPregainOffsetReader.h"
#include "qvtnru/device/tEEPROMRuntimeManager.h"
#include "qvtnru/support/tTimerStopwatch.h"

namespace nQVTNR100 {
namespace {
constexpr u32 kParkingScanWord = 0;
constexpr u32 kCaldacTop = 255;
}  // namespace

void tTNBoardCalibrator::initialize(tEEPROMRuntimeManager* eeprom, iCaldacRuntimeManager* caldacs,
                                    iAIRuntimeManager* ai, iAORuntimeManager* ao, tDACCalibrator* context,
                                    const tBoardDescriptor* board, nQVMDBG100::tStatus2&) {
  // The pointers are kept for all later steps and not released here, so the objects must outlive
  // the calibration.
  eeprom_ = eeprom;
  caldacs_ = caldacs;
  ai_ = ai;
  ao_ = ao;
  context_ = context;
  board_ = board;
}

void tTNBoardCalibrator::setGainInputs(u32 a1, u32 a2, u32 b1, u32 b2) {
  // The order matters: the first two codes form pair A, the last two pair B, and runStep passes
  // them on in this order to the three gain searches.
  gainInputs_[0] = a1;
  gainInputs_[1] = a2;
  gainInputs_[2] = b1;
  gainInputs_[3] = b2;
}

void tTNBoardCalibrator::prepareMeasurement(u32 divisor, u32 samples) { context_->setMeasurement(1, divisor, samples); }

u32 tTNBoardCalibrator::firstDivisor() const { return board_->ai->converter->convertPeriodOneChannel; }
u32 tTNBoardCalibrator::secondDivisor() const { return board_->ai->converter->convertPeriodSeveralChannels; }

void tTNBoardCalibrator::openEEPROM(u32 mode, nQVMDBG100::tStatus2& status) {
  eeprom_->open(mode, status);
  eeprom_->start(status);
}

i16 tTNBoardCalibrator::readReferenceConstant(nQVMDBG100::tStatus2& status) {
  // The cast restores the sign: a stored 65280 (0xFF00) is read as -256.
  return static_cast<i16>(eeprom_->readCalibrationConstant(kConstantReference, status));
}

void tTNBoardCalibrator::writeReferenceConstant(i32 value, nQVMDBG100::tStatus2& status) {
  writeConstant(kConstantReference, static_cast<u32>(value), status);
}

void tTNBoardCalibrator::writeConstant(u32 index, u32 code, nQVMDBG100::tStatus2& status) {
  // Only the low 16 bits are stored, so a negative reference constant goes in as two's complement:
  // -256 becomes 65280.
  eeprom_->writeCalibrationConstant(index, static_cast<u16>(code), status);
}

void tTNBoardCalibrator::preset(u32 caldac, u32 code, nQVMDBG100::tStatus2& status) {
  // The selection decides which caldac the following write reaches, so the two calls belong
  // together.
  caldacs_->selectCaldac(static_cast<i32>(caldac), status, 0, 0);
  caldacs_->write(code, status);
}

void tTNBoardCalibrator::runSteps(std::span<const tCalibrationStep> steps, const tStepArguments& arguments,
                                  nQVMDBG100::tStatus2& status) {
  // The loop does not stop on an error; it hands the same status to each search and write and
  // relies on them to respect it.
  for (const tCalibrationStep& step : steps) {
    const u32 code = runStep(step, arguments, status);
    // The constant index need not equal the caldac number: a row may search caldac 36 and store
    // the code in constant 41. Preset rows carry kNoConstant, so their code is not stored.
    if (step.constant != kNoConstant) writeConstant(step.constant, code, status);
  }
}

u32 tTNBoardCalibrator::runStep(const tCalibrationStep& s, const tStepArguments& arguments,
                                nQVMDBG100::tStatus2& status) {
  tDACCalibrator& c = *context_;
  // Gain searches on the AI take the target the calibration computed; other rows, such as offsets,
  // use the fixed target in the table.
  const f64 target = s.argumentTarget ? arguments.target : s.target;
  const u32* in = gainInputs_;
  switch (s.kind) {
    case eCalibrationStep::kPreset:
      preset(s.caldac, s.presetCode, status);
      return s.presetCode;
    case eCalibrationStep::kPresetAndSettle:
      preset(s.caldac, s.presetCode, status);
      // The wait comes after the write so that the next row measures the new level.
      waitSettleTime(c.settleTime());
      return s.presetCode;
    case eCalibrationStep::kAIGain:
      return c.calibrateAIGain(s.caldac, in[0], in[1], in[2], in[3], s.polarity, s.gain, target, status);
    case eCalibrationStep::kAIOffset:
      return c.calibrateAIOffset(s.caldac, s.polarity, s.gain, target, status);
    case eCalibrationStep::kAIPregainOffset:
      return c.calibrateAIPregainOffset(s.caldac, s.bits, s.gain, s.gainA, s.polarity, target, status);
    case eCalibrationStep::kAIPostgainOffset:
      return c.calibrateAIPostgainOffset(s.caldac, s.gain, s.gainA, s.polarity, target, status);
    case eCalibrationStep::kAIGainBySweepingAO:
      // The row's caldac, gain and polarity are not passed on here, so changing them in a table
      // has no effect; gain and sweep limits come from the arguments. The same holds for the
      // caldac sweep below.
      return c.calibrateAIGainBySweepingAO(in[0], in[1], in[2], in[3], arguments.sweepGain, target,
                                           arguments.sweepStartVolts, arguments.sweepEndVolts, status);
    case eCalibrationStep::kAIGainBySweepingCaldac:
      return c.calibrateAIGainBySweepingCaldac(in[0], in[1], in[2], in[3], arguments.sweepGain, target,
                                               arguments.sweepStartVolts, arguments.sweepEndVolts, status);
    case eCalibrationStep::kAOGain:
      // Negative codes pass through as their 32-bit pattern: -995 becomes 4294966301.
      return c.calibrateAOGain(s.caldac, s.aoChannel, s.aoWord, s.aiChannel, s.polarity, s.gain, target,
                               static_cast<u32>(s.code1), static_cast<u32>(s.code2), status);
    case eCalibrationStep::kAOOffset:
      return c.calibrateAOOffset(s.caldac, s.aoChannel, s.aoWord, s.aiChannel, s.gain, target, status);
    case eCalibrationStep::kAOLinearity:
      return c.calibrateAOLinearity(s.caldac, s.aoChannel, s.aoWord, s.aiChannel, s.gain, target,
                                    static_cast<u32>(s.code1), static_cast<u32>(s.code2), status);
  }
  // Reached only by a kind outside the enumerators, as each of them returns above. A new kind
  // needs its own case, or its row would store 0 as its code.
  return 0;
}

const tExactInterval* tTNBoardCalibrator::bipolarRange(f32 gain) {
  nQVMDBG100::tStatus2 lookup;
  return context_->findRangeForGain(gain, kPolarityBipolar, lookup);
}

void tTNBoardCalibrator::parkCaldac(u32 caldac, iInputReader& reader, nQVMDBG100::tStatus2& status) {
  caldacs_->selectCaldac(static_cast<i32>(caldac), status, 0, 0);
  caldacs_->write(0, status);
  const f64 atZero = reader.read(kCalibrationSamples, status);
  caldacs_->write(kCaldacTop, status);
  const f64 atTop = reader.read(kCalibrationSamples, status);
  // The top code is already in place, so only a higher reading there needs a write. Readings of 5
  // at code 0 and 9 at 255 leave the caldac at 0; 9 and 5, or two equal readings, leave it at 255.
  if (atTop > atZero) caldacs_->write(0, status);
}

void tTNBoardCalibrator::parkAICaldacs(nQVMDBG100::tStatus2& status) {
  // Taken from the context, so prepareMeasurement must have run before.
  const u32 divisor = context_->divisor();
  const tExactInterval* gain1 = bipolarRange(1.0f);
  const tExactInterval* gain100 = bipolarRange(100.0f);
  tAIGainInputReader gain(ai_, kInputReference, kInputReferenceNegative, kInputGround, kInputGround, gain1,
                          kParkingScanWord, divisor);
  // Both inputs are grounded, so the offset readers compare gain 1 with gain 100 on a zero signal.
  tAIPregainOffsetReader pregain(ai_, 1.0f, gain1, 100.0f, gain100, kInputGround, kInputGround, kParkingScanWord,
                                 divisor);
  tAIPostgainOffsetReader postgain(ai_, 1.0f, gain1, 100.0f, gain100, kInputGround, kInputGround, kParkingScanWord,
                                   divisor);
  // Each test runs with the earlier caldacs already parked and the later ones still at their
  // presets, so reordering these calls changes the conditions of the measurement.
  parkCaldac(20, gain, status);
  parkCaldac(22, pregain, status);
  parkCaldac(24, postgain, status);
}

f64 tTNBoardCalibrator::measureReferenceRatio(f64 referenceVolts, u32 positive, u32 negative,
                                              nQVMDBG100::tStatus2& status) {
  const u32 divisor = context_->divisor();
  const tExactInterval* gain05 = bipolarRange(0.5f);
  // Both readers share the range, the divisor and the grounded second pair, so a gain error of the
  // still uncalibrated AI affects both readings alike and drops out of the ratio.
  tAIGainInputReader external(ai_, positive, negative, kInputGround, kInputGround, gain05, kParkingScanWord, divisor);
  tAIGainInputReader onboard(ai_, kInputReference, kInputReferenceNegative, kInputGround, kInputGround, gain05,
                             kParkingScanWord, divisor);
  const f64 e = external.read(kReferenceSamples, status);
  const f64 r = onboard.read(kReferenceSamples, status);
  // With the user's 5.0 V read as 32000 and the onboard reference as 32064, the result is 32064 x
  // 5.0 / 32000 = 5.01 V. The value is meaningful only while the status is not fatal.
  return r * referenceVolts / e;
}
}  // namespace nQVTNR100
