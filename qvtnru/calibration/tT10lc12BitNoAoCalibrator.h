#pragma once
// The 12-bit board without analog output (PCI-7483T): caldac 37 is the stimulus of the swept
// gain search and of the reference measurement, and there is no AO step.
#include "qvtnru/calibration/tT10lc12BitCalibrator.h"

namespace nQVTNR100 {
class tT10lc12BitNoAoCalibrator : public tT10lc12BitCalibrator {
  QV_CLASS(nQVTNR100::tT10lc12BitNoAoCalibrator)
 public:
  static constexpr tCalibrationStep kAISweptSteps[] = {
      nSteps::aiGainBySweepingCaldac(20),
      nSteps::preset(23, 128),
      nSteps::aiPregainOffset(22, 8, 1.0f, 100.0f, kPolarityBipolar, 0.0, 22),
      nSteps::aiPregainOffset(23, 8, 1.0f, 100.0f, kPolarityBipolar, 0.0, 23),
      nSteps::aiPostgainOffset(24, 1.0f, 100.0f, kPolarityBipolar, 0.0, 24),
  };
  static constexpr u32 kStimulusCaldac = 37;

  void calibrateAOBipolar(nQVMDBG100::tStatus2&) override {}
  void calibrateAISwept(f64 target, f64 gain, nQVMDBG100::tStatus2& status) override;
  // As the base, with caldac 37 swept (8-bit code scale) in place of AO channel 0.
  void measureReference(f64 referenceVolts, nQVMDBG100::tStatus2& status) override;
};
}  // namespace nQVTNR100
