#pragma once
// Runs one of a board's analog-output capability initializers (device, timing or channel slot)
// over an attribute provider. A board without a row in the capability table is -223747, a row
// without the slot -50150 (both raised with `source`); the empty slot is never called.
#include "qvtnru/capabilities/kBoardRangeInitializerTable.h"

namespace nQVTNX100 {
void runAOCapabilitySlot(const nQVTNR100::tBoardDescriptor* board,
                         nQVTNR100::tRangeInitializerFunction nQVTNR100::tBoardRangeInitializerEntry::*slot,
                         nQVMEL200::iAttributeProvider& provider, const char* source, nQVMDBG100::tStatus2& status);
}  // namespace nQVTNX100
