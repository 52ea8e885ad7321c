#pragma once
// The 12-bit family: the AI gain is searched with a swept stimulus (the mean of readings at ten
// stimulus levels), the reference is kept as constant 9 in a family encoding, and both
// calibrations share one body, runCalibration. All classes measure with the second sample-clock
// divisor of the board.
#include "qvtnru/calibration/tTNBoardCalibrator.h"

namespace nQVTNR100 {
inline constexpr i32 kStatusCalibrationStepRefused = -50150;
inline constexpr i32 kStatusReferenceNotStored = -50256;

class tTN12BitCalibratorBase : public tTNBoardCalibrator {
  QV_INTERFACE(nQVTNR100::tTN12BitCalibratorBase)
 public:
  static constexpr u32 kExternalInputB2 = 262;  // 0 against 262: pair B of the external pass
  static constexpr u32 kReferenceSweepPoints = 10;

  // runCalibration (0).
  void selfCalibrate(nQVMDBG100::tStatus2& status) override;
  // The AI at gain 0.5 on the user's reference, the reference measured, then runCalibration (1).
  void externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) override;
  void calibrateAIUnipolar(f64, nQVMDBG100::tStatus2&) override {}
  // Not a step of this family: raises -50150.
  void calibrateAIBipolar(f64 target, nQVMDBG100::tStatus2& status) override;
  void calibrateAOUnipolar(nQVMDBG100::tStatus2&) override {}
  // Not a step of this family (measureReference stores constant 9): raises -50256.
  void storeReference(nQVMDBG100::tStatus2& status) override;
  // voltsToCodeInSpan (volts, 10).
  f64 voltsToCode(f64 volts) override;

  // The constant 9 value of a reference voltage.
  virtual i32 referenceToConstant(f64 volts, nQVMDBG100::tStatus2& status) = 0;
  // external 0: self-calibration from constant 9; 1: with the reference measureReference found.
  virtual void runCalibration(u32 external, nQVMDBG100::tStatus2& status) = 0;
  // The AI step at gain 0.5 or 1.0 (within 1e-7); another gain raises -50150.
  virtual void calibrateAISwept(f64 target, f64 gain, nQVMDBG100::tStatus2& status) = 0;
  // The onboard reference against the user's, both read over the AO 0 sweep; stores constant 9.
  virtual void measureReference(f64 referenceVolts, nQVMDBG100::tStatus2& status);
  // volts x 4096 / span.
  virtual f64 voltsToCodeInSpan(f64 volts, f64 span);

  // The constant the last external calibration computed; 0 before.
  i16 referenceConstant() const { return static_cast<i16>(referenceConstant_); }

 protected:
  // The common start of runCalibration: the gain inputs, the measurement and the constant 9 to
  // derive the target from (read from the EEPROM in self-calibration).
  i16 startRun(u32 external, nQVMDBG100::tStatus2& status);
  // The swept steps with their target, gain and sweep (1.0 V to 9.0 V at gain 0.5, to 4.0 V at
  // 1.0); any other gain raises -50150 at `source`, `line` and runs nothing.
  void runSwept(std::span<const tCalibrationStep> steps, f64 target, f64 gain, const char* source, u32 line,
                nQVMDBG100::tStatus2& status);
  // The arguments of a swept step; false after raising -50150 for a gain other than 0.5 or 1.0.
  static bool sweptArguments(f64 target, f64 gain, const char* source, u32 line, tStepArguments& arguments,
                             nQVMDBG100::tStatus2& status);
  // The two readings of measureReference, each a sweep reading of 10000 samples on +-10 V.
  void storeMeasuredReference(f64 referenceVolts, iInputReader& external, iInputReader& onboard,
                              nQVMDBG100::tStatus2& status);
  const tExactInterval* referenceRange() const;
  // trunc((voltsToCodeInSpan (volts, span) - centre) x 256): constant 9 of a reference voltage.
  i32 encodeInSpan(f64 volts, f64 span, f64 centre);

  i64 referenceConstant_ = 0;
};
}  // namespace nQVTNR100
