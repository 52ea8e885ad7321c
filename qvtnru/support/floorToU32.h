#pragma once
// Doubles to unsigned 32-bit counts, clamped to [0, 4294967295]; NaN gives 0.
#include "framework/pal/tTypes.h"

namespace nQVTNR100 {
u32 floorToU32(f64 x);
// floor(x + 1e-7): a value just below a whole number counts as that number.
u32 floorToU32Tolerant(f64 x);
}  // namespace nQVTNR100
