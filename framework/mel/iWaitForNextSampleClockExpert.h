#pragma once
// What a running task offers the application: wait until the next sample clock has occurred.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tClass.h"

namespace nQVMEL200 {
class QV_FRAMEWORK_API iWaitForNextSampleClockExpert : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMEL200::iWaitForNextSampleClockExpert)
  static const nQVORB100::tClass& staticGetClass();
  ~iWaitForNextSampleClockExpert() override = default;
  // Waits at most `timeoutSeconds` (-1.0 or +infinity: forever); `isLate` tells whether the sample
  // clock had already passed.
  virtual void wait(f64 timeoutSeconds, u32* isLate, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMEL200
