#pragma once
// The wait for the next sample clock of a running task: each wait is one control command to the
// waiting primitive through the task's runtime, 401 with the timeout in milliseconds when the
// timeout differs from the one last sent, else 400; the primitive's lateness comes back in the
// status the command leaves.
#include "framework/mel/iWaitForNextSampleClockExpert.h"
#include "framework/mrl/iRuntime.h"
#include "framework/orb/tClass.h"

namespace nQVTNX100 {
class tWaitForNextSampleClockExpert : public virtual nQVMEL200::iWaitForNextSampleClockExpert {
 public:
  QV_CLASS(nQVTNX100::tWaitForNextSampleClockExpert)
  static constexpr u32 kWaitCode = 400;
  static constexpr u32 kWaitWithTimeoutCode = 401;
  // The bits of a status code (or of its negation) that tell a late wait.
  static constexpr u32 kLateBits = 0x33380;
  static constexpr f64 kNoTimeoutSent = -10.0;

  tWaitForNextSampleClockExpert() = default;
  ~tWaitForNextSampleClockExpert() override;
  tWaitForNextSampleClockExpert(const tWaitForNextSampleClockExpert&) = delete;
  tWaitForNextSampleClockExpert& operator=(const tWaitForNextSampleClockExpert&) = delete;

  // The primitive that waits and the runtime that carries its commands (not owned); forgets the
  // timeout sent. -50352 leaves a command that cannot be allocated missing.
  void initialize(u32 primitiveID, nQVMRL110::iRuntime* controlTarget, nQVMDBG100::tStatus2& status);
  // Nothing under an error. Without a control target or the command to send: -50004, `isLate`
  // untouched. A bad timeout is -200453 and is not remembered as sent.
  void wait(f64 timeoutSeconds, u32* isLate, nQVMDBG100::tStatus2& status) override;

 private:
  void releaseCommands();

  u32 primitiveID_ = 0;
  nQVMRL110::iRuntime* controlTarget_ = nullptr;
  nQVMRL100::tControlOperation* waitCommand_ = nullptr;
  nQVMRL100::tControlOperation* waitWithTimeoutCommand_ = nullptr;
  f64 cachedTimeout_ = kNoTimeoutSent;
};
}  // namespace nQVTNX100
