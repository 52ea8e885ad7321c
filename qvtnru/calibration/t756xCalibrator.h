#pragma once
// The 756x family: two AI gain caldacs (20, 21), a 12-bit pregain-offset caldac (22) and two
// postgain-offset caldacs (24, 25), calibrated separately on unipolar and bipolar ranges, and AO
// calibrated separately for unipolar and bipolar output. Constant 9 holds the reference reading of
// the calibrated input.
#include "qvtnru/calibration/tTNBoardCalibrator.h"

namespace nQVTNR100 {
// 2^16 x volts / ((10 / 2^16) x (2^16 - 1)): the AI code of `volts`.
constexpr f64 voltsToCode756x(f64 volts) { return 65536.0 * volts / ((10.0 / 65536.0) * 65535.0); }

// The board's bipolar +-10 V range: the range of gain 0.5, or of gain 1.0 on the boards whose
// gain-1 range is +-10 V.
const tExactInterval* tenVoltRange(const tDACCalibrator& context);
// The onboard reference (261 against 257, less 256 against 256) read over 1000 samples on the
// +-10 V range at scan word 0.
f64 readOnboardReference(iAIRuntimeManager* ai, const tDACCalibrator& context, nQVMDBG100::tStatus2& status);

class t756xCalibrator : public tTNBoardCalibrator {
  QV_CLASS(nQVTNR100::t756xCalibrator)
 public:
  // Unipolar AI, polarity 0 throughout.
  static constexpr tCalibrationStep kAIUnipolarSteps[] = {
      nSteps::preset(22, 255),
      nSteps::preset(24, 255),
      nSteps::preset(21, 128),
      nSteps::aiGain(20, kPolarityUnipolar, 1.0f, 31),
      nSteps::aiGain(21, kPolarityUnipolar, 1.0f, 30),
      nSteps::aiPregainOffset(22, 12, 1.0f, 100.0f, kPolarityUnipolar, static_cast<f64>(0.002f), 26),
      nSteps::preset(25, 128),
      nSteps::aiPostgainOffset(24, 1.0f, 100.0f, kPolarityUnipolar, 1.0, 28),
      nSteps::aiPostgainOffset(25, 1.0f, 100.0f, kPolarityUnipolar, 1.0, 29),
  };
  // Bipolar AI, polarity 1 throughout; the same caldacs searched again.
  static constexpr tCalibrationStep kAIBipolarSteps[] = {
      nSteps::aiGain(20, kPolarityBipolar, 1.0f, 20),
      nSteps::aiGain(21, kPolarityBipolar, 1.0f, 21),
      nSteps::aiPregainOffset(22, 12, 1.0f, 100.0f, kPolarityBipolar, 0.0, 22),
      nSteps::preset(25, 128),
      nSteps::aiPostgainOffset(24, 1.0f, 100.0f, kPolarityBipolar, 0.0, 24),
      nSteps::aiPostgainOffset(25, 1.0f, 100.0f, kPolarityBipolar, 0.0, 25),
  };
  // Unipolar AO, AO word 0: channel 0 on AI channel 300, channel 1 on 301.
  static constexpr tCalibrationStep kAOUnipolarSteps[] = {
      nSteps::aoGain(37, 0, 0, kInputAO0, kPolarityUnipolar, 1.0f, 65000.0, 65000, 0, 42),
      nSteps::aoOffset(39, 0, 0, kInputAO0, 100.0f, 0.0, 44),
      nSteps::aoGain(47, 1, 0, kInputAO1, kPolarityUnipolar, 1.0f, 65000.0, 65000, 0, 52),
      nSteps::aoOffset(49, 1, 0, kInputAO1, 100.0f, 0.0, 54),
  };
  // Bipolar AO, AO word 1.
  static constexpr tCalibrationStep kAOBipolarSteps[] = {
      nSteps::aoGain(37, 0, 1, kInputAO0, kPolarityBipolar, 1.0f, 65000.0, 32500, -32500, 37),
      nSteps::aoOffset(39, 0, 1, kInputAO0, 100.0f, 0.0, 39),
      nSteps::aoGain(47, 1, 1, kInputAO1, kPolarityBipolar, 1.0f, 65000.0, 32500, -32500, 47),
      nSteps::aoOffset(49, 1, 1, kInputAO1, 100.0f, 0.0, 49),
  };

  void selfCalibrate(nQVMDBG100::tStatus2& status) override;
  void externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) override;
  void calibrateAIUnipolar(f64 target, nQVMDBG100::tStatus2& status) override;
  void calibrateAIBipolar(f64 target, nQVMDBG100::tStatus2& status) override;
  void calibrateAOUnipolar(nQVMDBG100::tStatus2& status) override;
  void calibrateAOBipolar(nQVMDBG100::tStatus2& status) override;
  // Constant 9 := trunc((r - 16384) x 256) from a fresh reading r of the onboard reference.
  void storeReference(nQVMDBG100::tStatus2& status) override;
  f64 voltsToCode(f64 volts) override;

 protected:
  void runSelfCalibration(bool withAO, nQVMDBG100::tStatus2& status);
  void runExternalCalibration(f64 referenceVolts, bool withAO, nQVMDBG100::tStatus2& status);
};
}  // namespace nQVTNR100
