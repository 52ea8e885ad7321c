#pragma once
// The 16-bit family with 16-bit AO DACs that have two gain caldacs and two offset caldacs per
// channel and no linearity caldac (PCI-7524 and the BenchPod models).
#include "qvtnru/calibration/tT10lc16BitCalibrator.h"

namespace nQVTNR100 {
class t7524Calibrator : public tT10lc16BitCalibrator {
  QV_CLASS(nQVTNR100::t7524Calibrator)
 public:
  // Channel 0 on AI channel 300, channel 1 on 301, AO word 1.
  static constexpr tCalibrationStep kAOBipolarSteps[] = {
      nSteps::preset(38, 128),
      nSteps::aoGain(37, 0, 1, kInputAO0, kPolarityBipolar, 1.0f, 65000.0, 16250, -16250, 37),
      nSteps::aoGain(38, 0, 1, kInputAO0, kPolarityBipolar, 1.0f, 65000.0, 16250, -16250, 38),
      nSteps::preset(36, 128),
      nSteps::aoOffset(39, 0, 1, kInputAO0, 100.0f, 0.0, 39),
      nSteps::aoOffset(36, 0, 1, kInputAO0, 100.0f, 0.0, 36),
      nSteps::preset(48, 128),
      nSteps::aoGain(47, 1, 1, kInputAO1, kPolarityBipolar, 1.0f, 65000.0, 16250, -16250, 47),
      nSteps::aoGain(48, 1, 1, kInputAO1, kPolarityBipolar, 1.0f, 65000.0, 16250, -16250, 48),
      nSteps::preset(46, 128),
      nSteps::aoOffset(49, 1, 1, kInputAO1, 100.0f, 0.0, 49),
      nSteps::aoOffset(46, 1, 1, kInputAO1, 100.0f, 0.0, 46),
  };

  void calibrateAOBipolar(nQVMDBG100::tStatus2& status) override;
};
}  // namespace nQVTNR100
