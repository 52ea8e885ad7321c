#pragma once
// The 756x boards without analog output (PCI-7562T, PCI-7563T): the AI steps only; bag code 300 is
// sent only in external calibration, before constant 9 is stored.
#include "qvtnru/calibration/t756xCalibrator.h"

namespace nQVTNR100 {
class t756xNoAoCalibrator : public t756xCalibrator {
  QV_CLASS(nQVTNR100::t756xNoAoCalibrator)
 public:
  void selfCalibrate(nQVMDBG100::tStatus2& status) override;
  void externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) override;
};
}  // namespace nQVTNR100
