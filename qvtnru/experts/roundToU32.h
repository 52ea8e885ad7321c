#pragma once
// A double rounded half up to an unsigned 32-bit count, clamped to [0, 4294967295]; NaN gives 0.
#include "framework/pal/tTypes.h"

namespace nQVTNX100 {
u32 roundToU32(f64 x);
}  // namespace nQVTNX100
