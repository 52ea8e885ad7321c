/*
 * Looks up the board's row of capability initializers, picks the function the caller's member
 * pointer selects and runs it on the provider.
 */
#include "qvtnru/ao/aoCapabilitySlots.h"

#include "qvtnru/experts/expertStatus.h"

namespace nQVTNX100 {
void runAOCapabilitySlot(const nQVTNR100::tBoardDescriptor* board,
                         nQVTNR100::tRangeInitializerFunction nQVTNR100::tBoardRangeInitializerEntry::*slot,
                         nQVMEL200::iAttributeProvider& provider, const char* source, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTNR100::tBoardRangeInitializerEntry* row = nQVTNR100::findBoardRangeInitializers(board);
  if (!row) {
    nQVTNR100::raiseAtLine(status, nQVTNR100::kProductNotInCatalogue, source, 0);
    return;
  }
  // The member pointer lets one function serve the device, timing and channel slots; the caller
  // names the field, such as aoChannelRanges.
  nQVTNR100::tRangeInitializerFunction initializer = row->*slot;
  if (!initializer) {
    nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, source, 0);
    return;
  }
  initializer(&provider, status);
}
}  // namespace nQVTNX100
