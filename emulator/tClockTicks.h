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

// A 32-bit engine value written as two 16-bit registers.
inline void setLowHalf(u32& v, u16 half) { v = (v & 0xFFFF0000u) | half; }
inline void setHighHalf(u32& v, u16 half) { v = (v & 0xFFFFu) | (u32(half) << 16); }
}  // namespace nTarnEmu
