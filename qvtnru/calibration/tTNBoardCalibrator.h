#pragma once
// The common ground of the board calibrators: the six collaborators, the gain-search inputs, the
// measurement settings every calibration makes, EEPROM access, presets, the parking test, the
// onboard-reference measurement and the runner of step tables.
#include <span>

#include "qvtnru/calibration/iZRKBoardCalibrator.h"
#include "qvtnru/calibration/tDACCalibrator.h"
#include "qvtnru/device/tEEPROMRuntimeManager.h"

namespace nQVTNR100 {

// AI input codes of the calibrators.
inline constexpr u32 kInputGround = 256;             // 256 against 256: the grounded pair
inline constexpr u32 kInputReferenceNegative = 257;  // 261 against 257: the onboard reference
inline constexpr u32 kInputReference = 261;
inline constexpr u32 kInputExternal = 0;  // 0 against 8: the user's reference on most boards
inline constexpr u32 kInputExternalNegative = 8;
inline constexpr u32 kInputAO0 = 300;  // the AO loopbacks
inline constexpr u32 kInputAO1 = 301;

inline constexpr u32 kCalibrationSamples = 1000;
inline constexpr u32 kReferenceSamples = 10000;

// One row of a step table: a preset or one of the DAC calibrator's searches, and the EEPROM
// constant that receives the code found.
enum class eCalibrationStep : u8 {
  kPreset,           // select, write the preset code
  kPresetAndSettle,  // a preset followed by the context's settle wait
  kAIGain,
  kAIOffset,
  kAIPregainOffset,
  kAIPostgainOffset,
  kAIGainBySweepingAO,      // caldac 20; gain and sweep from the step arguments
  kAIGainBySweepingCaldac,  // caldac 20 searched, 37 swept
  kAOGain,
  kAOOffset,
  kAOLinearity,
};

inline constexpr u32 kNoConstant = 0xFFFFFFFF;

struct tCalibrationStep {
  eCalibrationStep kind;
  u32 caldac = 0;
  u32 constant = kNoConstant;  // EEPROM index of the code found; kNoConstant: not written
  u32 presetCode = 0;
  u32 polarity = kPolarityBipolar;
  u32 bits = 8;
  f32 gain = 1.0f;  // the gain, or gain B of the offset searches
  f32 gainA = 100.0f;
  bool argumentTarget = false;  // the target is the step table's argument
  f64 target = 0.0;
  u32 aoChannel = 0;
  u32 aoWord = 0;
  u32 aiChannel = 0;
  i32 code1 = 0;
  i32 code2 = 0;
};

// What a step table is run with.
struct tStepArguments {
  f64 target = 0.0;
  f32 sweepGain = 1.0f;
  f64 sweepStartVolts = 1.0;
  f64 sweepEndVolts = 4.0;
};

// Rows of the step tables.
namespace nSteps {
constexpr tCalibrationStep preset(u32 caldac, u32 code) {
  return {.kind = eCalibrationStep::kPreset, .caldac = caldac, .presetCode = code};
}
constexpr tCalibrationStep presetAndSettle(u32 caldac, u32 code) {
  return {.kind = eCalibrationStep::kPresetAndSettle, .caldac = caldac, .presetCode = code};
}
// Searched on the gain inputs towards the table's argument.
constexpr tCalibrationStep aiGain(u32 caldac, u32 polarity, f32 gain, u32 constant) {
  return {.kind = eCalibrationStep::kAIGain, .caldac = caldac, .constant = constant, .polarity = polarity,
          .gain = gain, .argumentTarget = true};
}
constexpr tCalibrationStep aiOffset(u32 caldac, u32 polarity, f32 gain, f64 target, u32 constant) {
  return {.kind = eCalibrationStep::kAIOffset, .caldac = caldac, .constant = constant, .polarity = polarity,
          .gain = gain, .target = target};
}
constexpr tCalibrationStep aiPregainOffset(u32 caldac, u32 bits, f32 gainB, f32 gainA, u32 polarity, f64 target,
                                           u32 constant) {
  return {.kind = eCalibrationStep::kAIPregainOffset, .caldac = caldac, .constant = constant, .polarity = polarity,
          .bits = bits, .gain = gainB, .gainA = gainA, .target = target};
}
constexpr tCalibrationStep aiPostgainOffset(u32 caldac, f32 gainB, f32 gainA, u32 polarity, f64 target,
                                            u32 constant) {
  return {.kind = eCalibrationStep::kAIPostgainOffset, .caldac = caldac, .constant = constant, .polarity = polarity,
          .gain = gainB, .gainA = gainA, .target = target};
}
constexpr tCalibrationStep aiGainBySweepingAO(u32 constant) {
  return {.kind = eCalibrationStep::kAIGainBySweepingAO, .caldac = 20, .constant = constant, .argumentTarget = true};
}
constexpr tCalibrationStep aiGainBySweepingCaldac(u32 constant) {
  return {.kind = eCalibrationStep::kAIGainBySweepingCaldac, .caldac = 20, .constant = constant,
          .argumentTarget = true};
}
constexpr tCalibrationStep aoGain(u32 caldac, u32 aoChannel, u32 aoWord, u32 aiChannel, u32 polarity, f32 gain,
                                  f64 target, i32 code1, i32 code2, u32 constant) {
  return {.kind = eCalibrationStep::kAOGain, .caldac = caldac, .constant = constant, .polarity = polarity,
          .gain = gain, .target = target, .aoChannel = aoChannel, .aoWord = aoWord, .aiChannel = aiChannel,
          .code1 = code1, .code2 = code2};
}
constexpr tCalibrationStep aoOffset(u32 caldac, u32 aoChannel, u32 aoWord, u32 aiChannel, f32 gain, f64 target,
                                    u32 constant) {
  return {.kind = eCalibrationStep::kAOOffset, .caldac = caldac, .constant = constant, .gain = gain, .target = target,
          .aoChannel = aoChannel, .aoWord = aoWord, .aiChannel = aiChannel};
}
constexpr tCalibrationStep aoLinearity(u32 caldac, u32 aoChannel, u32 aoWord, u32 aiChannel, f32 gain, f64 target,
                                       i32 code1, i32 code2, u32 constant) {
  return {.kind = eCalibrationStep::kAOLinearity, .caldac = caldac, .constant = constant, .gain = gain,
          .target = target, .aoChannel = aoChannel, .aoWord = aoWord, .aiChannel = aiChannel, .code1 = code1,
          .code2 = code2};
}
}  // namespace nSteps

class tTNBoardCalibrator : public iZRKBoardCalibrator {
  QV_INTERFACE(nQVTNR100::tTNBoardCalibrator)
 public:
  void initialize(tEEPROMRuntimeManager* eeprom, iCaldacRuntimeManager* caldacs, iAIRuntimeManager* ai,
                  iAORuntimeManager* ao, tDACCalibrator* context, const tBoardDescriptor* board,
                  nQVMDBG100::tStatus2& status) override;

 protected:
  void setGainInputs(u32 a1, u32 a2, u32 b1, u32 b2);
  // Scan word 1, the divisor and the sample count of every search that follows.
  void prepareMeasurement(u32 divisor, u32 samples);
  // The two sample-clock divisors of the board's AI converter.
  u32 firstDivisor() const;
  u32 secondDivisor() const;

  void openEEPROM(u32 mode, nQVMDBG100::tStatus2& status);
  // Constant 9 as the signed 16-bit value it holds.
  i16 readReferenceConstant(nQVMDBG100::tStatus2& status);
  void writeReferenceConstant(i32 value, nQVMDBG100::tStatus2& status);
  void writeConstant(u32 index, u32 code, nQVMDBG100::tStatus2& status);
  void preset(u32 caldac, u32 code, nQVMDBG100::tStatus2& status);

  // Each row in order; after an error every row does nothing.
  void runSteps(std::span<const tCalibrationStep> steps, const tStepArguments& arguments,
                nQVMDBG100::tStatus2& status);

  // The parking tests of caldacs 20 (gain), 22 (pregain offset) and 24 (postgain offset): each is
  // left at the end code (0 or 255) where its reading is the lower.
  void parkAICaldacs(nQVMDBG100::tStatus2& status);
  // The onboard reference voltage measured against the user's reference of `referenceVolts` on
  // the input pair (positive, negative).
  f64 measureReferenceRatio(f64 referenceVolts, u32 positive, u32 negative, nQVMDBG100::tStatus2& status);

  tEEPROMRuntimeManager* eeprom_ = nullptr;
  iCaldacRuntimeManager* caldacs_ = nullptr;
  iAIRuntimeManager* ai_ = nullptr;
  iAORuntimeManager* ao_ = nullptr;
  tDACCalibrator* context_ = nullptr;
  const tBoardDescriptor* board_ = nullptr;
  u32 gainInputs_[4] = {};

 private:
  u32 runStep(const tCalibrationStep& step, const tStepArguments& arguments, nQVMDBG100::tStatus2& status);
  void parkCaldac(u32 caldac, iInputReader& reader, nQVMDBG100::tStatus2& status);
  const tExactInterval* bipolarRange(f32 gain);
};
}  // namespace nQVTNR100
