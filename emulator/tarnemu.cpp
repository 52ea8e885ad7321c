#include "emulator/tarnemu.h"

namespace nTarnEmu {
u32 modelVersion() { return 1; }
}  // namespace nTarnEmu
