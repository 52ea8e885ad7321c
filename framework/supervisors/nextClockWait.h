#pragma once
// The wait for the next sample clock that the timing supervisors offer (controls 400 and 401):
// returns at the first clock after `last` (and moves `last` to it), looking at the counter every
// 10 us of the platform clock, within `timeoutMs` (kNoTimeout: none).
#include "framework/pal/clock.h"
#include "framework/pal/tTypes.h"

namespace nQVMRL110 {
enum class eNextClock : u32 { kOnTime, kLate, kTimedOut };

inline constexpr u32 kWaitForNextClock = 400;
inline constexpr u32 kWaitForNextClockWithTimeout = 401;  // input {u32 milliseconds}
inline constexpr i32 kWarningClockLate = 209792;          // that clock had already passed
inline constexpr i32 kStatusClockTimedOut = -200010;

template <class tClocks>
eNextClock waitForNextClock(tClocks clocks, u32& last, u32 timeoutMs) {
  constexpr u64 kMillisecond = 1'000'000;
  constexpr u64 kLook = 10'000;
  constexpr u32 kNoTimeout = 0xFFFFFFFF;
  nQVPAL100::iClock& clock = nQVPAL100::currentClock();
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
    if (timeoutMs != kNoTimeout && spent >= limit) return eNextClock::kTimedOut;
    const u64 left = timeoutMs == kNoTimeout ? kLook : limit - spent;
    clock.sleepNanoseconds(left < kLook ? left : kLook);
  }
}
}  // namespace nQVMRL110
