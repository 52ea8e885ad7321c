#pragma once
// The XT50 board (PCI-MFX-16XT-50): 16-bit AI with two gain caldacs, a 12-bit pregain-offset
// caldac and one postgain-offset caldac, calibrated separately for unipolar and bipolar input, and
// 12-bit AO with bipolar calibration only. Constant 9 holds the measured reference reading, as on
// the 756x boards.
#include "qvtnru/calibration/tTNBoardCalibrator.h"

namespace nQVTNR100 {
class tXT50Calibrator : public tTNBoardCalibrator {
  QV_CLASS(nQVTNR100::tXT50Calibrator)
 public:
  // Unipolar AI, polarity 0.
  static constexpr tCalibrationStep kAIUnipolarSteps[] = {
      nSteps::preset(22, 4095),
      nSteps::preset(24, 255),
      nSteps::preset(21, 128),
      nSteps::aiGain(20, kPolarityUnipolar, 1.0f, 31),
      nSteps::aiGain(21, kPolarityUnipolar, 1.0f, 30),
      nSteps::aiPregainOffset(22, 12, 1.0f, 100.0f, kPolarityUnipolar, static_cast<f64>(0.0015f), 26),
      nSteps::aiPostgainOffset(24, 1.0f, 100.0f, kPolarityUnipolar, 0.06, 28),
  };
  // Bipolar AI, polarity 1.
  static constexpr tCalibrationStep kAIBipolarSteps[] = {
      nSteps::presetAndSettle(21, 128),
      nSteps::aiGain(20, kPolarityBipolar, 1.0f, 20),
      nSteps::aiGain(21, kPolarityBipolar, 1.0f, 21),
      nSteps::aiPregainOffset(22, 12, 1.0f, 100.0f, kPolarityBipolar, 0.0, 22),
      nSteps::aiPostgainOffset(24, 1.0f, 100.0f, kPolarityBipolar, 0.0, 24),
  };
  // Bipolar AO with 12-bit DACs, AO word 1: channel 0 on AI channel 300, channel 1 on 301.
  static constexpr tCalibrationStep kAOBipolarSteps[] = {
      nSteps::aoGain(37, 0, 1, kInputAO0, kPolarityBipolar, 1.0f, 63840.0, 1995, -1995, 37),
      nSteps::aoOffset(39, 0, 1, kInputAO0, 100.0f, 0.0, 39),
      nSteps::aoGain(47, 1, 1, kInputAO1, kPolarityBipolar, 1.0f, 63840.0, 1995, -1995, 47),
      nSteps::aoOffset(49, 1, 1, kInputAO1, 100.0f, 0.0, 49),
  };

  void selfCalibrate(nQVMDBG100::tStatus2& status) override;
  void externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) override;
  void calibrateAIUnipolar(f64 target, nQVMDBG100::tStatus2& status) override;
  void calibrateAIBipolar(f64 target, nQVMDBG100::tStatus2& status) override;
  void calibrateAOUnipolar(nQVMDBG100::tStatus2&) override {}
  void calibrateAOBipolar(nQVMDBG100::tStatus2& status) override;
  // As the 756x boards: from a fresh reading of the onboard reference.
  void storeReference(nQVMDBG100::tStatus2& status) override;
  f64 voltsToCode(f64 volts) override;

 private:
  // The gain presets, the ADC control, the gain inputs and the measurement.
  void begin(u32 a1, u32 a2, nQVMDBG100::tStatus2& status);
};
}  // namespace nQVTNR100
