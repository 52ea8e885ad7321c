#pragma once
// Doubles to unsigned 32-bit counts, clamped to [0, 4294967295]; NaN gives 0. Inline: hosts that
// drive the library's timing experts pass the tolerant form as their rounding.
#include <cmath>

#include "framework/pal/tTypes.h"

namespace nQVTNR100 {
inline u32 floorToU32(f64 x) {
  const f64 f = std::floor(x);
  if (f > 4294967295.0) return 4294967295u;
  if (!(f >= 0.0)) return 0;  // below 0, or NaN
  return static_cast<u32>(f);
}
// floor(x + 1e-7): a value just below a whole number counts as that number.
inline u32 floorToU32Tolerant(f64 x) { return floorToU32(x + 1e-7); }
}  // namespace nQVTNR100
