#pragma once
// The timeout of a tap's read: none (expires at once), infinite, or timed by a stopwatch.
#include "framework/pal/event.h"
#include "qvtnru/support/tTimerStopwatch.h"

namespace nQVTNP100 {
struct tTapTimeout {
  static constexpr u32 kNone = 0;
  static constexpr u32 kInfinite = 1;
  static constexpr u32 kTimed = 2;
  static constexpr u32 kInfiniteDuration = 0xFFFFFFFF;

  nQVTNR100::tTimerStopwatch stopwatch;
  u32 kind = kInfinite;
  u32 duration = 0;
  u32 unit = 0;

  // 0 none, 0xFFFFFFFF infinite, anything else timed with a stopped stopwatch armed for it.
  void set(u32 d, u32 u) {
    duration = d;
    unit = u;
    kind = d == 0 ? kNone : (d == kInfiniteDuration ? kInfinite : kTimed);
    stopwatch = kind == kTimed ? nQVTNR100::tTimerStopwatch(d, static_cast<i32>(u), nullptr) : nQVTNR100::tTimerStopwatch();
  }
  // Timed: from now, with the stopwatch's counts cleared.
  void begin() {
    if (kind != kTimed) return;
    stopwatch = nQVTNR100::tTimerStopwatch(duration, static_cast<i32>(unit), nullptr);
    stopwatch.start(nullptr);
  }
  // set, then begin: what a read does with its timeout argument, the stopwatch made once.
  void restart(u32 d, u32 u) {
    duration = d;
    unit = u;
    kind = d == 0 ? kNone : (d == kInfiniteDuration ? kInfinite : kTimed);
    begin();
  }
  // A timed timeout that cannot read its stopwatch counts as expired.
  bool hasExpired() const {
    if (kind == kNone) return true;
    if (kind == kInfinite) return false;
    i32 code = 0;
    return stopwatch.hasExpired(&code);
  }
  // What an event wait may take: 0, forever, or the time left in milliseconds.
  u32 waitMilliseconds() const {
    if (kind == kNone) return 0;
    if (kind == kInfinite) return nQVPAL100::kWaitForever;
    i32 code = 0;
    const u64 left = stopwatch.getRemaining(&code);
    return left >= 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(left);
  }
};
}  // namespace nQVTNP100
