#include "framework/supervisors/tBaseAIWFNSCSupervisor.h"

#include "framework/pal/clock.h"
#include "framework/supervisors/tBaseAITimingControllerSupervisor.h"

namespace nQVTNR100 {
namespace {
constexpr u64 kMillisecond = 1'000'000;
constexpr u64 kLook = 10'000;  // between two looks at the sample clock, ns
}  // namespace

void tBaseAIWFNSCSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                           nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  tValues v;
  v.value1 = r.readU32(status);
  v.waitCode = r.readU32(status);
  v.value3 = r.readU32(status);
  v.value4 = r.readU32(status);
  v.value5 = r.readU32(status);
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  if (status.isFatal()) return;
  values_ = v;
  join(identifier, status);
}

void tBaseAIWFNSCSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
                                     nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kCommit:
    case kUncommit:
      counting_ = false;
      return;
    case kStartPhase:
      counting_ = true;
      last_ = 0;
      return;
    case kStopPhase:
      counting_ = false;
      return;
    case kWaitWithTimeout: {
      if (!input) {
        raise(status, nQVMRL110::kStatusSupervisorMissing);
        return;
      }
      nQVMRL100::tDelegatingControlParameterBlock in(*input);
      const u32 ms = in.readU32(status);
      if (status.isFatal()) return;
      timeoutMs_ = ms;
      wait(status);
      return;
    }
    case kWait:
      wait(status);
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}

void tBaseAIWFNSCSupervisor::wait(nQVMDBG100::tStatus2& status) {
  if (!inState(counting_, status)) return;
  auto* timing = findPart<tBaseAITimingControllerSupervisor>(eAIChainPart::kTimingController);
  if (!timing) {
    raise(status, nQVMRL110::kStatusSupervisorMissing);
    return;
  }
  nQVPAL100::iClock& clock = nQVPAL100::currentClock();
  const u64 start = clock.nowNanoseconds();
  const u64 limit = u64(timeoutMs_) * kMillisecond;
  for (;;) {
    const u32 clocks = timing->readSampleClocks();
    if (clocks > last_) {
      const bool late = clocks > last_ + 1;
      last_ = clocks;
      if (late) raise(status, kWarningLate);
      return;
    }
    const u64 spent = clock.nowNanoseconds() - start;
    if (timeoutMs_ != kNoTimeout && spent >= limit) {
      raise(status, kStatusTimedOut);
      return;
    }
    const u64 left = timeoutMs_ == kNoTimeout ? kLook : limit - spent;
    clock.sleepNanoseconds(left < kLook ? left : kLook);
  }
}
}  // namespace nQVTNR100
