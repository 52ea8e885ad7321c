#pragma once
// The board emulator library.
#include "framework/pal/tTypes.h"

namespace nTarnEmu {
// Version of the emulator's board model.
u32 modelVersion();
}  // namespace nTarnEmu
