/*
 * Keeps the pointers a timing expert passes in and uses them to match a terminal name against the
 * board's parallel lists of source names and divisors. initialize has to succeed first: while the
 * pointers are null, the look-up answers 0.
 */
#include "qvtnru/experts/tTimebaseSubExpert.h"

#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
void tTimebaseSubExpert::initialize(nQVORB100::tObject*, nQVMRU220::iTerminalUtilities* utilities,
                                    const nQVORB100::tGUID* deviceGUID,
                                    const nQVTNR100::tBoardTimebaseDescriptor* record,
                                    const iRouteSpecifierStrategyParamBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  terminalUtilities = utilities;
  device = deviceGUID;
  timingRecord = record;
}

u32 tTimebaseSubExpert::findSourceDivisor(const nQVPAL100::tWString& source, nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || !timingRecord || !timingRecord->divisors || !terminalUtilities) return 0;
  for (u32 i = 0; timingRecord->divisors[i] != 0; ++i) {
    const char16_t* text = timingRecord->sourceNames ? timingRecord->sourceNames[i] : nullptr;
    if (!text) return 0;
    const nQVPAL100::tWString name(text);
    if (name.failed()) {
      QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
      return 0;
    }
    if (terminalUtilities->isSameTerminal(source, name, device, status)) return timingRecord->divisors[i];
    // A failed comparison also returns false, so the status is checked here to end the search
    // instead of trying further names under an error.
    if (status.isFatal()) return 0;
  }
  return 0;
}
}  // namespace nQVTNX100
