#pragma once
// The buffer, in samples per channel, a continuous acquisition at `rate` samples per second gets
// when its task sets none: 1 000 up to 100 Hz, 10 000 up to 10 kHz, 100 000 up to 1 MHz, 1 000 000
// above.
#include "framework/dbg/tStatus2.h"

namespace nQVMSEL200 {
QV_FRAMEWORK_API u64 getDefaultContinuousBufferSize(f64 rate, nQVMDBG100::tStatus2& status);
}  // namespace nQVMSEL200
