#pragma once
// The 16-bit family without AO on the QUBX-2730: the user's reference comes in on input 301
// against 300.
#include "qvtnru/calibration/tT10lc16BitNoAoCalibrator.h"

namespace nQVTNR100 {
class tQUBX2730Calibrator : public tT10lc16BitNoAoCalibrator {
  QV_CLASS(nQVTNR100::tQUBX2730Calibrator)
 public:
  void externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) override;
};
}  // namespace nQVTNR100
