#pragma once
// Module-wide start-up state.
#include "framework/pal/tTypes.h"

namespace nQVTNR100 {
// The module status word: cleared by phases 0 and 1, returned by phases 2 to 5.
i32& moduleStatusWord();
// A start-up failure (an initializer that could not complete). It survives phase 0, so that
// process attach fails instead of reporting success.
void recordStartupFailure(i32 code);
i32 startupFailure();
void clearStartupFailure();
}  // namespace nQVTNR100
