#pragma once
// The platform's absolute time: a signed 128-bit number in 64.64 fixed point, seconds since
// 1904-01-01 00:00:00 UTC. `high` holds the whole seconds (its bit 63 is the sign), `low` the
// fraction (0.5 is low = 0x8000000000000000).
#include "framework/pal/tTypes.h"

namespace nQVPAL100 {
struct tSSTimeAbsolute {
  u64 low = 0;
  u64 high = 0;
  bool operator==(const tSSTimeAbsolute& o) const { return low == o.low && high == o.high; }
};
static_assert(sizeof(tSSTimeAbsolute) == 16);

// The time in seconds: the whole seconds (bit 63 of `high` the sign) and the fraction.
inline f64 toSeconds(const tSSTimeAbsolute& t) {
  return static_cast<f64>(static_cast<i64>(t.high)) + static_cast<f64>(t.low) / 18446744073709551616.0;
}
// a + b and a - b in the 128-bit arithmetic of the type (exact, however large both are).
inline tSSTimeAbsolute operator+(const tSSTimeAbsolute& a, const tSSTimeAbsolute& b) {
  const u64 low = a.low + b.low;
  return {low, a.high + b.high + (low < a.low ? 1 : 0)};
}
inline tSSTimeAbsolute operator-(const tSSTimeAbsolute& a, const tSSTimeAbsolute& b) {
  return {a.low - b.low, a.high - b.high - (a.low < b.low ? 1 : 0)};
}
// A count of nanoseconds as a time.
inline tSSTimeAbsolute fromNanoseconds(u64 ns) {
  return {static_cast<u64>((static_cast<unsigned __int128>(ns % 1'000'000'000) << 64) / 1'000'000'000),
          ns / 1'000'000'000};
}

// Seconds from 1904-01-01 to 1970-01-01.
inline constexpr u64 kSecondsFrom1904To1970 = 2082844800;
}  // namespace nQVPAL100
