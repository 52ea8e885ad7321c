#pragma once
// Tick and register arithmetic of the timing chip's engines on the platform clock (nanoseconds).
#include "framework/pal/tTypes.h"

namespace nTarnEmu {
struct tClockTicks {
  static constexpr u64 kMasterTimebaseHertz = 20'000'000;

  static u64 nanoseconds(u64 ticks, u64 hertz) {
    return static_cast<u64>(static_cast<unsigned __int128>(ticks) * 1'000'000'000u / hertz);
  }
  // Whole ticks of a `hertz` timebase in `ns`.
  static u64 ticks(u64 ns, u64 hertz) {
    return static_cast<u64>(static_cast<unsigned __int128>(ns) * hertz / 1'000'000'000u);
  }
  // Clocks of a periodic signal whose first edge came at `first` (ns), one every `divisor` ticks,
  // that fell due by `now`.
  static u64 clocksBy(u64 now, u64 first, u64 divisor, u64 hertz) {
    if (now < first) return 0;
    return 1 + static_cast<u64>(static_cast<unsigned __int128>(now - first) * hertz /
                                (static_cast<unsigned __int128>(divisor) * 1'000'000'000u));
  }
};

// The platform ns (as tClockTicks::nanoseconds gives them) of ticks `base`, `base + step`,
// `base + 2 step` ... of a `hertz` timebase, stepped from one to the next without a division.
class tTickSeries {
 public:
  tTickSeries() = default;
  tTickSeries(u64 base, u64 step, u64 hertz) : hertz_(hertz) {
    split(static_cast<unsigned __int128>(base) * 1'000'000'000u, ns_, rest_);
    split(static_cast<unsigned __int128>(step) * 1'000'000'000u, stepNs_, stepRest_);
  }
  u64 nanoseconds() const { return ns_; }
  void next() {
    ns_ += stepNs_;
    rest_ += stepRest_;
    if (rest_ >= hertz_) {
      rest_ -= hertz_;
      ++ns_;
    }
  }

 private:
  void split(unsigned __int128 n, u64& quotient, u64& remainder) const {
    quotient = static_cast<u64>(n / hertz_);
    remainder = static_cast<u64>(n % hertz_);
  }

  u64 hertz_ = 1;
  u64 ns_ = 0;
  u64 rest_ = 0;  // of the division by hertz_, below it
  u64 stepNs_ = 0;
  u64 stepRest_ = 0;
};

// A 32-bit engine value written as two 16-bit registers.
inline void setLowHalf(u32& v, u16 half) { v = (v & 0xFFFF0000u) | half; }
inline void setHighHalf(u32& v, u16 half) { v = (v & 0xFFFFu) | (u32(half) << 16); }
}  // namespace nTarnEmu
