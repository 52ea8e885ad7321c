/*
 * Answers the track-and-hold queries from four fields that setTimes and setActive fill beforehand.
 */
#pragma once
// The accessory-scanning library's track-and-hold protocol object. Its answers are those set on
// it (inactive, all times 0.0 until then).
#include "framework/scanning/iTrackHoldProtocol.h"

namespace nQVSCI100 {
class QV_FRAMEWORK_API tTrackHoldProtocol : public virtual iTrackHoldProtocol {
 public:
  QV_INTERFACE(nQVSCI100::tTrackHoldProtocol)
  tTrackHoldProtocol() = default;
  ~tTrackHoldProtocol() override = default;

  f64 getTrackHoldDelay(nQVMDBG100::tStatus2& status) override { return status.isFatal() ? 0.0 : delay_; }
  bool isActive(nQVMDBG100::tStatus2& status) override { return status.isNotFatal() && active_; }
  f64 getTrackHoldTime(nQVMDBG100::tStatus2& status) override { return status.isFatal() ? 0.0 : holdTime_; }
  // Does not look at active_, so a caller has to ask isActive before using this time.
  f64 getSampleTime(nQVMDBG100::tStatus2& status) override { return status.isFatal() ? 0.0 : sampleTime_; }

  // Answers.
  void setTimes(f64 holdTime, f64 delay) {
    // Both parameters are f64, hold time first, so swapped arguments compile unnoticed.
    holdTime_ = holdTime;
    delay_ = delay;
  }
  void setActive(bool active, f64 sampleTime) {
    // The sample time is stored even when active is false.
    active_ = active;
    sampleTime_ = sampleTime;
  }

 private:
  f64 delay_ = 0.0;
  bool active_ = false;
  f64 holdTime_ = 0.0;
  f64 sampleTime_ = 0.0;
};
}  // namespace nQVSCI100
