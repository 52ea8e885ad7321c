#pragma once
// The XT3 boards (PCI-7432T, PXI-7432T): 16-bit AI with two gain, two pregain-offset, two
// postgain-offset and two unipolar ground-offset caldacs, 16-bit AO with unipolar and bipolar
// calibration. Constant 9 holds the onboard reference voltage; every reading averages 10000
// samples.
#include "qvtnru/calibration/tTNBoardCalibrator.h"

namespace nQVTNR100 {
class tXT3Calibrator : public tTNBoardCalibrator {
  QV_CLASS(nQVTNR100::tXT3Calibrator)
 public:
  static constexpr u32 kSamples = 10000;
  // Bipolar AI, polarity 1; the unipolar step runs between the two halves.
  static constexpr tCalibrationStep kAIBipolarOffsetSteps[] = {
      nSteps::preset(21, 128),
      nSteps::aiGain(20, kPolarityBipolar, 1.0f, 20),
      nSteps::aiGain(21, kPolarityBipolar, 1.0f, 21),
      nSteps::preset(23, 128),
      nSteps::aiPregainOffset(22, 8, 1.0f, 100.0f, kPolarityBipolar, 0.0, 22),
      nSteps::aiPregainOffset(23, 8, 1.0f, 100.0f, kPolarityBipolar, 0.0, 23),
  };
  static constexpr tCalibrationStep kAIBipolarPostgainSteps[] = {
      nSteps::preset(25, 128),
      nSteps::aiPostgainOffset(24, 1.0f, 100.0f, kPolarityBipolar, 0.0, 24),
      nSteps::aiPostgainOffset(25, 1.0f, 100.0f, kPolarityBipolar, 0.0, 25),
  };
  // Ground offsets: 24 and 25 set a working point, then the unipolar offsets 32 and 33.
  static constexpr tCalibrationStep kAIUnipolarSteps[] = {
      nSteps::preset(25, 128),
      nSteps::aiOffset(24, kPolarityBipolar, 1.0f, 400.0, kNoConstant),
      nSteps::aiOffset(25, kPolarityBipolar, 1.0f, 400.0, kNoConstant),
      nSteps::preset(33, 128),
      nSteps::aiOffset(32, kPolarityUnipolar, 1.0f, 400.0, 32),
      nSteps::aiOffset(33, kPolarityUnipolar, 1.0f, 400.0, 33),
  };
  // Unipolar AO, AO word 0: channel 0 on AI channel 300, channel 1 on 301.
  static constexpr tCalibrationStep kAOUnipolarSteps[] = {
      nSteps::aoLinearity(36, 0, 0, kInputAO0, 100.0f, 0.0, 32767, 32768, 41),
      nSteps::preset(39, 0),
      nSteps::preset(38, 128),
      nSteps::aoGain(37, 0, 0, kInputAO0, kPolarityUnipolar, 1.0f, 65000.0, 65000, 0, 42),
      nSteps::aoGain(38, 0, 0, kInputAO0, kPolarityUnipolar, 1.0f, 65000.0, 65000, 0, 43),
      nSteps::aoOffset(39, 0, 0, kInputAO0, 100.0f, 0.0, 44),
      nSteps::aoLinearity(46, 1, 0, kInputAO1, 100.0f, 0.0, 32767, 32768, 51),
      nSteps::preset(49, 0),
      nSteps::preset(48, 128),
      nSteps::aoGain(47, 1, 0, kInputAO1, kPolarityUnipolar, 1.0f, 65000.0, 65000, 0, 52),
      nSteps::aoGain(48, 1, 0, kInputAO1, kPolarityUnipolar, 1.0f, 65000.0, 65000, 0, 53),
      nSteps::aoOffset(49, 1, 0, kInputAO1, 100.0f, 0.0, 54),
  };

  void selfCalibrate(nQVMDBG100::tStatus2& status) override;
  void externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) override;
  // The ground offsets (the target is fixed in the table).
  void calibrateAIUnipolar(f64 target, nQVMDBG100::tStatus2& status) override;
  void calibrateAIBipolar(f64 target, nQVMDBG100::tStatus2& status) override;
  void calibrateAOUnipolar(nQVMDBG100::tStatus2& status) override;
  // The bipolar AO step of the 16-bit boards with added AO.
  void calibrateAOBipolar(nQVMDBG100::tStatus2& status) override;
  // Constant 9 := trunc((referenceVolts x 65536 / 10 - 32768) x 256).
  void storeReference(nQVMDBG100::tStatus2& status) override;
  f64 voltsToCode(f64 volts) override;

  // The onboard reference voltage the last external calibration measured; 0 before.
  f64 referenceVolts() const { return referenceVolts_; }

 private:
  void prepare();
  // Code 128 into caldacs 20, 21, 24, 25, 22, 23, then the parking tests of 20, 22, 24.
  void presetAndPark(nQVMDBG100::tStatus2& status);

  f64 referenceVolts_ = 0.0;
};
}  // namespace nQVTNR100
