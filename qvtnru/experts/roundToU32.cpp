#include "qvtnru/experts/roundToU32.h"

namespace nQVTNX100 {
u32 roundToU32(f64 x) {
  const f64 v = x + 0.5;
  if (v > 4294967295.0) return 4294967295u;
  if (!(v >= 0.0)) return 0;  // below 0, or NaN
  return static_cast<u32>(v);
}
}  // namespace nQVTNX100
