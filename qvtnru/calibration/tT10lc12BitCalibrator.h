#pragma once
// The 12-bit boards with the 20 V reference span and AO (PCI-7484T, PCI-7485T, PXI-7485T,
// SlotCard-7484T): the AI gain searched over an AO channel 0 sweep, two pregain-offset caldacs and
// one postgain-offset caldac, and bipolar AO.
#include "qvtnru/calibration/tTN12BitCalibratorBase.h"

namespace nQVTNR100 {
class tT10lc12BitCalibrator : public tTN12BitCalibratorBase {
  QV_CLASS(nQVTNR100::tT10lc12BitCalibrator)
 public:
  // The swept AI step; the gain search takes the step's gain and sweep, the offsets are bipolar.
  static constexpr tCalibrationStep kAISweptSteps[] = {
      nSteps::aiGainBySweepingAO(20),
      nSteps::preset(23, 128),
      nSteps::aiPregainOffset(22, 8, 1.0f, 100.0f, kPolarityBipolar, 0.0, 22),
      nSteps::aiPregainOffset(23, 8, 1.0f, 100.0f, kPolarityBipolar, 0.0, 23),
      nSteps::aiPostgainOffset(24, 1.0f, 100.0f, kPolarityBipolar, 0.0, 24),
  };
  // Bipolar AO with 12-bit DACs, AO word 1: channel 0 on AI channel 300, channel 1 on 301.
  static constexpr tCalibrationStep kAOBipolarSteps[] = {
      nSteps::aoLinearity(36, 0, 1, kInputAO0, 100.0f, 0.0, 4095, 0, 36),
      nSteps::aoGain(37, 0, 1, kInputAO0, kPolarityBipolar, 1.0f, 3980.0, 995, -995, 37),
      nSteps::aoOffset(39, 0, 1, kInputAO0, 100.0f, 0.0, 39),
      nSteps::aoLinearity(46, 1, 1, kInputAO1, 100.0f, 0.0, 0, 4095, 46),
      nSteps::aoGain(47, 1, 1, kInputAO1, kPolarityBipolar, 1.0f, 3980.0, 995, -995, 47),
      nSteps::aoOffset(49, 1, 1, kInputAO1, 100.0f, 0.0, 49),
  };

  void calibrateAOBipolar(nQVMDBG100::tStatus2& status) override;
  // trunc((voltsToCodeInSpan (volts, 20) - 1024) x 256).
  i32 referenceToConstant(f64 volts, nQVMDBG100::tStatus2& status) override;
  void runCalibration(u32 external, nQVMDBG100::tStatus2& status) override;
  void calibrateAISwept(f64 target, f64 gain, nQVMDBG100::tStatus2& status) override;
};
}  // namespace nQVTNR100
