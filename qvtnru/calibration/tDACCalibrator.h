#pragma once
// The measurement context of a calibration and the successive-approximation search of one caldac.
// Each calibration step builds its input reader, selects its caldac and searches the code at which
// the reading is nearest its target; the caldac is left at that code.
#include "framework/dbg/tStatus2.h"
#include "qvtnru/calibration/iAIRuntimeManager.h"
#include "qvtnru/calibration/iAORuntimeManager.h"
#include "qvtnru/calibration/iCaldacRuntimeManager.h"
#include "qvtnru/calibration/iInputReader.h"
#include "qvtnru/calibration/kZeroInterval.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNR100 {
inline constexpr i32 kStatusCaldacCannotBracket = -200157;
inline constexpr u32 kPolarityBipolar = 1;  // every other polarity is unipolar
inline constexpr u32 kPolarityUnipolar = 0;
inline constexpr u32 kGroundedInput = 0x100;

// The calibration gains; a gain's index is its position.
inline constexpr u32 kCalibrationGainCount = 8;
inline constexpr f32 kCalibrationGains[kCalibrationGainCount] = {0.5f, 1.0f, 2.0f, 5.0f, 10.0f, 20.0f, 50.0f, 100.0f};

class tDACCalibrator : public tPlatformObject {
 public:
  static constexpr u32 kDefaultSettleTime = 50;

  tDACCalibrator(iAIRuntimeManager* ai, iAORuntimeManager* ao, iCaldacRuntimeManager* caldacs,
                 const tBoardDescriptor* board, u32 settleTime = kDefaultSettleTime)
      : ai_(ai), ao_(ao), caldacs_(caldacs), board_(board), settleTime_(settleTime) {}

  iAIRuntimeManager* aiManager() const { return ai_; }
  iAORuntimeManager* aoManager() const { return ao_; }
  iCaldacRuntimeManager* caldacManager() const { return caldacs_; }
  const tBoardDescriptor* board() const { return board_; }

  // Set by the board calibrator before each calibration.
  void setMeasurement(u32 scanWord, u32 divisor, u32 samples) {
    scanWord_ = scanWord;
    divisor_ = divisor;
    samples_ = samples;
  }
  u32 scanWord() const { return scanWord_; }
  u32 divisor() const { return divisor_; }
  u32 samples() const { return samples_; }
  u32 settleTime() const { return settleTime_; }

  // The steps: each returns the code it leaves in its caldac (8 bits unless given). Targets are in
  // the unit of the step's reader. The AO codes use their low 16 bits.
  u32 calibrateAIGainBySweepingAO(u32 inputA1, u32 inputA2, u32 inputB1, u32 inputB2, f32 gain, f64 target,
                                  f64 startVolts, f64 endVolts, nQVMDBG100::tStatus2& status);
  u32 calibrateAIGainBySweepingCaldac(u32 inputA1, u32 inputA2, u32 inputB1, u32 inputB2, f32 gain, f64 target,
                                      f64 startVolts, f64 endVolts, nQVMDBG100::tStatus2& status);
  u32 calibrateAIGain(u32 caldac, u32 inputA1, u32 inputA2, u32 inputB1, u32 inputB2, u32 polarity, f32 gain,
                      f64 target, nQVMDBG100::tStatus2& status);
  u32 calibrateAIOffset(u32 caldac, u32 polarity, f32 gain, f64 target, nQVMDBG100::tStatus2& status);
  u32 calibrateAIPregainOffset(u32 caldac, u32 bits, f32 gainB, f32 gainA, u32 polarity, f64 target,
                               nQVMDBG100::tStatus2& status);
  u32 calibrateAIPostgainOffset(u32 caldac, f32 gainB, f32 gainA, u32 polarity, f64 target,
                                nQVMDBG100::tStatus2& status);
  u32 calibrateAOGain(u32 caldac, u32 aoChannel, u32 aoWord, u32 aiChannel, u32 polarity, f32 gain, f64 target,
                      u32 code1, u32 code2, nQVMDBG100::tStatus2& status);
  u32 calibrateAOOffset(u32 caldac, u32 aoChannel, u32 aoWord, u32 aiChannel, f32 gain, f64 target,
                        nQVMDBG100::tStatus2& status);
  u32 calibrateAOLinearity(u32 caldac, u32 aoChannel, u32 aoWord, u32 aiChannel, f32 gain, f64 target, u32 code1,
                           u32 code2, nQVMDBG100::tStatus2& status);

  // The search over `bits` bits of the selected caldac: both end codes bracket the target (else
  // -200157), then one decision per bit from the middle code down; the best of the measured codes
  // (the earlier on a tie) is written last and returned. bits + 2 readings, bits + 3 writes.
  u32 searchCaldac(iInputReader& reader, u32 samples, u32 bits, f64 target, nQVMDBG100::tStatus2& status);

  // The board's range at `gain` (a gain not in the table counts as 0.5) of the polarity, when it is
  // one of the board's ranges; else kZeroInterval.
  const tExactInterval* findRangeForGain(f32 gain, u32 polarity, nQVMDBG100::tStatus2& status) const;

 private:
  void writeCode(u32 code, nQVMDBG100::tStatus2& status);
  void selectAICaldac(u32 caldac, nQVMDBG100::tStatus2& status);
  void selectAOCaldac(u32 caldac, u32 aoChannel, nQVMDBG100::tStatus2& status);
  void configureAI(u32 aiChannel, const tExactInterval* range, nQVMDBG100::tStatus2& status);

  iAIRuntimeManager* ai_;
  iAORuntimeManager* ao_;
  iCaldacRuntimeManager* caldacs_;
  const tBoardDescriptor* board_;
  u32 scanWord_ = 0;
  u32 divisor_ = 0;
  u32 samples_ = 0;
  u32 settleTime_;
};
}  // namespace nQVTNR100
