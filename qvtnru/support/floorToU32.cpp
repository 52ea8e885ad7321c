/*
 * Turns doubles into u32 counts by rounding down, clamping first because casting an out-of-range
 * double is undefined.
 */
#include "qvtnru/support/floorToU32.h"

#include <cmath>

namespace nQVTNR100 {
u32 floorToU32(f64 x) {
  const f64 f = std::floor(x);
  if (f > 4294967295.0) return 4294967295u;
  if (!(f >= 0.0)) return 0;  // below 0, or NaN
  return static_cast<u32>(f);
}

u32 floorToU32Tolerant(f64 x) { return floorToU32(x + 1e-7); }
}  // namespace nQVTNR100
