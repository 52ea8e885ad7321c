#pragma once
// The framework's AI wait-for-next-sample-clock primitive: a running hardware-timed task waits
// through it for the next sample clock of its chain's timing controller.
//
// Settings: the wire form of the library's wait-for-next-sample-clock record (its values are kept
// as the record carries them). Controls: 1 and 4 need nothing; 4100 starts counting sample clocks
// from the acquisition's start, 4101 stops; 401 sets the timeout (input {u32 milliseconds},
// 0xFFFFFFFF: none) and waits, 400 waits: each returns at the next sample clock after the one the
// last wait returned at, with +209792 when that clock had already passed; a wait that sees no clock
// within the timeout gives -200010, one outside 4100..4101 or without a timing controller in its
// chain -50150 or -50004. Any other control: -50256.
#include "framework/supervisors/nextClockWait.h"
#include "framework/supervisors/tBaseAIChainSupervisor.h"

namespace nQVTNR100 {
class QV_FRAMEWORK_API tBaseAIWFNSCSupervisor final : public tBaseAIChainSupervisor {
 public:
  QV_INTERFACE(nQVTNR100::tBaseAIWFNSCSupervisor)
  enum eControl : u32 {
    kCommit = 1,
    kUncommit = 4,
    kWait = 400,
    kWaitWithTimeout = 401,
    kStartPhase = 4100,
    kStopPhase = 4101,
  };
  static constexpr i32 kWarningLate = nQVMRL110::kWarningClockLate;
  static constexpr i32 kStatusTimedOut = nQVMRL110::kStatusClockTimedOut;

  struct tValues {
    u32 value1 = 0;
    u32 waitCode = 1;
    u32 value3 = 100;
    u32 value4 = 1;
    u32 value5 = 0;
  };

  tBaseAIWFNSCSupervisor() : tBaseAIChainSupervisor(eAIChainPart::kWaitForNextSampleClock) {}
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;

  const tValues& getValues() const { return values_; }
  u32 getTimeout() const { return waits_.timeout(); }

 private:
  void wait(nQVMDBG100::tStatus2& status);
  tValues values_;
  bool counting_ = false;
  nQVMRL110::tNextClockWaits waits_;
};
}  // namespace nQVTNR100
