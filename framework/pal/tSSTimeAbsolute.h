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

// Seconds from 1904-01-01 to 1970-01-01.
inline constexpr u64 kSecondsFrom1904To1970 = 2082844800;
}  // namespace nQVPAL100
