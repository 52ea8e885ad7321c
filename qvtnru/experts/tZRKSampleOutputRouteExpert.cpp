/*
 * The user's destination list decides between two layouts, and exportToDestinations sets all three
 * routes for the one chosen. Without the chassis trigger line the export route is fed straight
 * from the sample clock; with it, the clock goes to PFI7 and the export starts there. The inner
 * routes are set before the base class exports, and the collector methods keep that same order.
 * initialize has to come first, since the export stops without a strategy or utilities.
 */
#include "qvtnru/experts/tZRKSampleOutputRouteExpert.h"

#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

void tZRKSampleOutputRouteExpert::initialize(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                                             const nQVORB100::tGUID* device, u32 exportAttributeID,
                                             const iRouteSpecifierStrategyParamBlock* paramBlock, tStatus2& status) {
  if (status.isFatal()) return;
  tOutputRouteExpert::initialize(owner, utilities, device, exportAttributeID, paramBlock, status);
  pulse_.initialize(owner, utilities, device, paramBlock, status);
  clock_.initialize(owner, utilities, device, paramBlock, status);
}

void tZRKSampleOutputRouteExpert::exportToDestinations(const tRouteName& source, u32 modifiers, tStatus2& status,
                                                       const tRouteName* nativeTerminal) {
  if (status.isFatal()) return;
  if (source.failed()) return nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, "tZRKSampleOutputRouteExpert", 72);
  if (!hasStrategy(status) || !hasUtilities(status)) return;
  const tRouteName* triggerLine = terminalName(eTerminalName::kQubxPxiTrig1, status);
  const tRouteName* samplePulse = terminalName(eTerminalName::kAISamplePulse, status);
  const tRouteName* sampleClock = terminalName(eTerminalName::kAISampleClock, status);
  const tRouteName* pfi7 = terminalName(eTerminalName::kPFI7, status);
  const tRouteName* none = terminalName(eTerminalName::kEmpty, status);
  if (status.isFatal()) return;
  const tRouteName* found = nullptr;
  // The first destination that names the trigger line wins. The comparison goes through the
  // utilities, so the user's own spelling may differ from the looked-up name.
  for (const tRouteName& destination : export_.getUserDesiredValue()) {
    if (utilities_->isSameTerminal(destination, *triggerLine, device_, status)) {
      found = &destination;
      break;
    }
    if (status.isFatal()) return;
  }
  // No trigger line: the clock route gets the kEmpty name as its destination and the user's list
  // is exported unchanged.
  if (!found) {
    pulse_.routeToDestination(source, *samplePulse, modifiers, status);
    clock_.routeToDestination(*sampleClock, *none, modifiers, status);
    tOutputRouteExpert::exportToDestinations(*sampleClock, modifiers, status, nativeTerminal);
    return;
  }
  // The trigger line as the user wrote it is the only destination exported.
  tRouteNameList only;
  // Copying a name can run out of memory, either in the list or in the name itself, so both are
  // tested before the list is used.
  if (!only.push_back(*found) || only[0].failed()) return ::nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, "tZRKSampleOutputRouteExpert", 0);
  // With PFI3 and the trigger line desired, the export value becomes the trigger line alone. A
  // value that already equals this list is not set again.
  if (!(only == export_.getCurrentValue())) export_.setValue(only, status);
  // If the caller's native terminal is PFI7, the clock route gets kEmpty instead of PFI7, while
  // the export below still starts from PFI7.
  const bool clockIsNative = nativeTerminal && utilities_->isSameTerminal(*pfi7, *nativeTerminal, device_, status);
  pulse_.routeToDestination(source, *samplePulse, modifiers, status);
  clock_.routeToDestination(*sampleClock, clockIsNative ? *none : *pfi7, modifiers, status);
  tOutputRouteExpert::exportToDestinations(*pfi7, modifiers, status, nativeTerminal);
}

void tZRKSampleOutputRouteExpert::addCommitControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  pulse_.addCommitControlOperations(collector, status);
  clock_.addCommitControlOperations(collector, status);
  tOutputRouteExpert::addCommitControlOperations(collector, status);
}

void tZRKSampleOutputRouteExpert::addUncommitControlOperations(tControlOperationCollector& collector,
                                                               tStatus2& status) {
  pulse_.addUncommitControlOperations(collector, status);
  clock_.addUncommitControlOperations(collector, status);
  tOutputRouteExpert::addUncommitControlOperations(collector, status);
}
}  // namespace nQVTNX100
