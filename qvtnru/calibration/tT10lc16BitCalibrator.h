#pragma once
// The 16-bit family: one AI gain caldac (20), two pregain-offset caldacs (22, 23) and one
// postgain-offset caldac (24), calibrated on bipolar ranges; constant 9 holds the onboard reference
// voltage. This class calibrates boards with 12-bit AO DACs; its derivatives replace the AO step
// or leave it out.
#include "qvtnru/calibration/tTNBoardCalibrator.h"

namespace nQVTNR100 {
class tT10lc16BitCalibrator : public tTNBoardCalibrator {
  QV_CLASS(nQVTNR100::tT10lc16BitCalibrator)
 public:
  // Bipolar AI searches, polarity 1 throughout.
  static constexpr tCalibrationStep kAIBipolarSteps[] = {
      nSteps::aiGain(20, kPolarityBipolar, 1.0f, 20),
      nSteps::preset(23, 128),
      nSteps::aiPregainOffset(22, 8, 1.0f, 100.0f, kPolarityBipolar, 0.0, 22),
      nSteps::aiPregainOffset(23, 8, 1.0f, 100.0f, kPolarityBipolar, 0.0, 23),
      nSteps::aiPostgainOffset(24, 1.0f, 100.0f, kPolarityBipolar, 0.0, 24),
  };
  // Bipolar AO with 12-bit DACs: channel 0 on AI channel 300, channel 1 on 301, AO word 1.
  static constexpr tCalibrationStep kAOBipolarSteps[] = {
      nSteps::aoLinearity(36, 0, 1, kInputAO0, 100.0f, 0.0, 4095, 0, 36),
      nSteps::aoGain(37, 0, 1, kInputAO0, kPolarityBipolar, 1.0f, 63680.0, 995, -995, 37),
      nSteps::aoOffset(39, 0, 1, kInputAO0, 100.0f, 0.0, 39),
      nSteps::aoLinearity(46, 1, 1, kInputAO1, 100.0f, 0.0, 0, 4095, 46),
      nSteps::aoGain(47, 1, 1, kInputAO1, kPolarityBipolar, 1.0f, 63680.0, 995, -995, 47),
      nSteps::aoOffset(49, 1, 1, kInputAO1, 100.0f, 0.0, 49),
  };

  void selfCalibrate(nQVMDBG100::tStatus2& status) override;
  void externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) override;
  void calibrateAIUnipolar(f64, nQVMDBG100::tStatus2&) override {}
  void calibrateAIBipolar(f64 target, nQVMDBG100::tStatus2& status) override;
  void calibrateAOUnipolar(nQVMDBG100::tStatus2&) override {}
  void calibrateAOBipolar(nQVMDBG100::tStatus2& status) override;
  // Constant 9 := trunc((referenceVolts x 65536 / 10 - 32768) x 256).
  void storeReference(nQVMDBG100::tStatus2& status) override;
  // 2^16 x volts / 10.
  f64 voltsToCode(f64 volts) override;

  // The onboard reference voltage the last external calibration measured; 0 before.
  f64 referenceVolts() const { return referenceVolts_; }

 protected:
  // Self-calibration: the reference target from constant 9, the presets and parking tests, the AI
  // step, bag code 300 and, with AO, the AO step.
  void runSelfCalibration(bool withAO, nQVMDBG100::tStatus2& status);
  // External calibration with the user's reference on the input pair (positive, negative).
  void runExternalCalibration(f64 referenceVolts, u32 positive, u32 negative, bool withAO,
                              nQVMDBG100::tStatus2& status);
  // Code 128 into caldacs 20, 24, 22 and 23.
  void presetAICaldacs(nQVMDBG100::tStatus2& status);
  // The presets, the parking tests and the ratio of the onboard to the user's reference.
  f64 measureOnboardReference(f64 referenceVolts, nQVMDBG100::tStatus2& status);

  f64 referenceVolts_ = 0.0;
  u32 externalInputs_[2] = {};

 private:
  void setSelfCalibrationInputs();
};
}  // namespace nQVTNR100
