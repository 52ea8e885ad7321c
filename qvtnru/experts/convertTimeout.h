#pragma once
// A wait's timeout in seconds as the milliseconds a waiting primitive takes.
#include "framework/dbg/tStatus2.h"

namespace nQVTNX100 {
inline constexpr u32 kWaitForever = 0xFFFFFFFF;
inline constexpr i32 kStatusBadTimeout = -200453;

// -1.0 and +infinity wait forever; other values round up to whole milliseconds. A negative value,
// NaN, or 4294967295 ms or more is -200453 with the seconds as item 200, and 0. 0 under an error.
u32 convertTimeout(f64 seconds, nQVMDBG100::tStatus2& status);
}  // namespace nQVTNX100
