#pragma once
// The 16-bit family without AO on the PXI-3800 series: the user's reference comes in on input 301
// against 300.
#include "qvtnru/calibration/tT10lc16BitNoAoCalibrator.h"

namespace nQVTNR100 {
class tKSCalibrator : public tT10lc16BitNoAoCalibrator {
  QV_CLASS(nQVTNR100::tKSCalibrator)
 public:
  void externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) override;
};
}  // namespace nQVTNR100
