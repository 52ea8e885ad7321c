#pragma once
// The track-and-hold side of one analog-input channel: two times (seconds) that the scan must
// allow for, and, while the protocol is active, the time that replaces the channel's sample time.
// Every operation does nothing under an incoming error (queries then answer false or 0.0).
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tClass.h"

namespace nQVSCI100 {
class QV_FRAMEWORK_API iTrackHoldProtocol : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVSCI100::iTrackHoldProtocol)
  static const nQVORB100::tClass& staticGetClass();
  ~iTrackHoldProtocol() override = default;

  // The delay the scan needs before its first conversion.
  virtual f64 getTrackHoldDelay(nQVMDBG100::tStatus2& status) = 0;
  virtual bool isActive(nQVMDBG100::tStatus2& status) = 0;
  // The time the accessory holds a sample.
  virtual f64 getTrackHoldTime(nQVMDBG100::tStatus2& status) = 0;
  // The channel's sample time while the protocol is active.
  virtual f64 getSampleTime(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVSCI100
