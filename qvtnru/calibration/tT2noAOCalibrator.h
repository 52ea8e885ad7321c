#pragma once
// The T2 board whose AO has no unipolar calibration (SlotCard-7692T).
#include "qvtnru/calibration/tT2Calibrator.h"

namespace nQVTNR100 {
class tT2noAOCalibrator : public tT2Calibrator {
  QV_CLASS(nQVTNR100::tT2noAOCalibrator)
 public:
  void calibrateAOUnipolar(nQVMDBG100::tStatus2&) override {}
};
}  // namespace nQVTNR100
