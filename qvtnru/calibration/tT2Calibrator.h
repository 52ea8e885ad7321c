#pragma once
// The 12-bit boards with the 10 V reference span (KLT-7610T, PCI-7351T, PCI-MFX-16T-1,
// PCI-MFX-16T-4, PXI-7610T, PXI-7350T, PXI-7351T): one pregain-offset caldac, the postgain-offset
// caldac also serving as the working point of the unipolar ground offset (32), and AO calibrated
// for unipolar and bipolar output.
#include "qvtnru/calibration/tTN12BitCalibratorBase.h"

namespace nQVTNR100 {
class tT2Calibrator : public tTN12BitCalibratorBase {
  QV_CLASS(nQVTNR100::tT2Calibrator)
 public:
  // The swept AI step: before and after the unipolar ground offsets.
  static constexpr tCalibrationStep kAISweptGainSteps[] = {
      nSteps::aiGainBySweepingAO(20),
      nSteps::aiPregainOffset(22, 8, 1.0f, 100.0f, kPolarityBipolar, 0.0, 22),
  };
  static constexpr tCalibrationStep kAISweptPostgainSteps[] = {
      nSteps::aiPostgainOffset(24, 1.0f, 100.0f, kPolarityBipolar, 0.0, 24),
  };
  // Caldac 24 searched for a working point, then the unipolar ground offset.
  static constexpr tCalibrationStep kAIUnipolarSteps[] = {
      nSteps::aiOffset(24, kPolarityBipolar, 1.0f, 10.0, kNoConstant),
      nSteps::aiOffset(32, kPolarityUnipolar, 1.0f, 10.0, 32),
  };
  // Unipolar AO, AO word 0: channel 0 on AI channel 300, channel 1 on 301.
  static constexpr tCalibrationStep kAOUnipolarSteps[] = {
      nSteps::aoLinearity(36, 0, 0, kInputAO0, 100.0f, 0.0, 2047, 2048, 41),
      nSteps::preset(39, 0),
      nSteps::aoGain(37, 0, 0, kInputAO0, kPolarityUnipolar, 1.0f, 3990.0, 3990, 0, 42),
      nSteps::aoOffset(39, 0, 0, kInputAO0, 100.0f, 0.0, 44),
      nSteps::aoLinearity(46, 1, 0, kInputAO1, 100.0f, 0.0, 2047, 2048, 51),
      nSteps::preset(49, 0),
      nSteps::aoGain(47, 1, 0, kInputAO1, kPolarityUnipolar, 1.0f, 3990.0, 3990, 0, 52),
      nSteps::aoOffset(49, 1, 0, kInputAO1, 100.0f, 0.0, 54),
  };

  // The ground offsets of kAIUnipolarSteps (the target is fixed there).
  void calibrateAIUnipolar(f64 target, nQVMDBG100::tStatus2& status) override;
  void calibrateAOUnipolar(nQVMDBG100::tStatus2& status) override;
  // The bipolar AO step of the 12-bit boards with AO.
  void calibrateAOBipolar(nQVMDBG100::tStatus2& status) override;
  // trunc((voltsToCodeInSpan (volts, 10) - 2048) x 256).
  i32 referenceToConstant(f64 volts, nQVMDBG100::tStatus2& status) override;
  void runCalibration(u32 external, nQVMDBG100::tStatus2& status) override;
  void calibrateAISwept(f64 target, f64 gain, nQVMDBG100::tStatus2& status) override;
};
}  // namespace nQVTNR100
