#pragma once
// The wait for the next sample clock that the timing supervisors offer (controls 400 and 401):
// returns at the first clock after `last` (and moves `last` to it), looking at the counter every
// 10 us of the platform clock, within `timeoutMs` (kNoClockTimeout: none). Given the device's bus,
// on the real clock it looks when the hardware's next clock falls due (tBus::awaitClock), at least
// every millisecond.
#include "framework/mrl/tFixedSizeControlParameterBlock.h"
#include "framework/pal/clock.h"
#include "framework/pal/tBus.h"
#include "framework/pal/tTypes.h"

namespace nQVMRL110 {
enum class eNextClock : u32 { kOnTime, kLate, kTimedOut };

inline constexpr u32 kWaitForNextClock = 400;
inline constexpr u32 kWaitForNextClockWithTimeout = 401;  // input {u32 milliseconds}
inline constexpr i32 kWarningClockLate = 209792;          // that clock had already passed
inline constexpr i32 kStatusClockTimedOut = -200010;
inline constexpr u32 kNoClockTimeout = 0xFFFFFFFF;  // 401's timeout for none

template <class tClocks>
eNextClock waitForNextClock(tClocks clocks, u32& last, u32 timeoutMs, nQVPAL100::tBus* bus = nullptr) {
  constexpr u64 kMillisecond = 1'000'000;
  constexpr u64 kLook = 10'000;
  nQVPAL100::iClock& clock = nQVPAL100::currentClock();
  if (&clock != &nQVPAL100::realClock()) bus = nullptr;
  const u64 look = bus ? kMillisecond : kLook;
  const u64 start = clock.nowNanoseconds();
  const u64 limit = u64(timeoutMs) * kMillisecond;
  for (;;) {
    const u32 now = clocks();
    if (now > last) {
      const bool late = now > last + 1;
      last = now;
      return late ? eNextClock::kLate : eNextClock::kOnTime;
    }
    const u64 spent = clock.nowNanoseconds() - start;
    if (timeoutMs != kNoClockTimeout && spent >= limit) return eNextClock::kTimedOut;
    const u64 left = timeoutMs == kNoClockTimeout ? look : limit - spent;
    const u64 step = left < look ? left : look;
    if (bus) bus->awaitClock(step);
    else clock.sleepNanoseconds(step);
  }
}

// What a timing supervisor keeps for its waits: the timeout 401 sets and the clock the last wait
// returned at.
class tNextClockWaits {
 public:
  // A new run: the next wait returns at the first clock.
  void restart() { last_ = 0; }
  u32 timeout() const { return timeoutMs_; }
  // 401's timeout from its input block; false when the control came without one.
  bool takeTimeout(nQVMRL100::tFixedSizeControlParameterBlock* input, nQVMDBG100::tStatus2& status) {
    if (!input) return false;
    nQVMRL100::tDelegatingControlParameterBlock in(*input);
    const u32 ms = in.readU32(status);
    if (status.isNotFatal()) timeoutMs_ = ms;
    return true;
  }
  // Waits for the next clock of `clocks` (of the device behind `bus`, when given): 0,
  // kWarningClockLate or kStatusClockTimedOut.
  template <class tClocks>
  i32 wait(tClocks clocks, nQVPAL100::tBus* bus = nullptr) {
    switch (waitForNextClock(clocks, last_, timeoutMs_, bus)) {
      case eNextClock::kLate: return kWarningClockLate;
      case eNextClock::kTimedOut: return kStatusClockTimedOut;
      case eNextClock::kOnTime: break;
    }
    return 0;
  }

 private:
  u32 last_ = 0;
  u32 timeoutMs_ = kNoClockTimeout;
};
}  // namespace nQVMRL110
