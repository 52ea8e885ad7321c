#pragma once
// The 16-bit family without analog output (PCI-7523, PCI-7564T): the AI step only. Self-calibration
// sends no bag code; external calibration sends code 300 once, before it stores constant 9.
#include "qvtnru/calibration/tT10lc16BitCalibrator.h"

namespace nQVTNR100 {
class tT10lc16BitNoAoCalibrator : public tT10lc16BitCalibrator {
  QV_CLASS(nQVTNR100::tT10lc16BitNoAoCalibrator)
 public:
  void selfCalibrate(nQVMDBG100::tStatus2& status) override;
  // The user's reference on inputs 0 and 8.
  void externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) override;

 protected:
  // The external calibration of the boards whose reference comes in on 301 against 300.
  void externalCalibrateOnAOInputs(f64 referenceVolts, nQVMDBG100::tStatus2& status);
};
}  // namespace nQVTNR100
