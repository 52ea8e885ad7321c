/*
 * Splits a user's list of terminal names between two mechanisms: the native terminal is served by
 * an operation that enables its output driver, and the rest go to the base class's route.
 * Initialization sets up the strategy and binds the operation to the owner, so it comes before any
 * export. An export then compiles or releases the operation and passes on the remaining names.
 * Commit and uncommit collect from both.
 */
#include "qvtnru/experts/tOutputRouteExpert.h"

#include "framework/routing/iPrimitiveSettingsManager.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

nQVMEL200::tAttributeBase* tOutputRouteExpert::getAttribute(i32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  return static_cast<u32>(id) == export_.getID() ? &export_ : nullptr;
}

void tOutputRouteExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  export_.exportUserDesiredValue(writer, status);
}

void tOutputRouteExpert::initialize(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                                    const nQVORB100::tGUID* device, u32 exportAttributeID,
                                    const iRouteSpecifierStrategyParamBlock* paramBlock, tStatus2& status) {
  if (status.isFatal()) return;
  export_.checkValueStorage(status);
  if (status.isNotFatal()) export_.setID(exportAttributeID);
  tRouteExpert::initialize(owner, utilities, device, paramBlock, status);
  if (status.isFatal()) return;
  setAttributeOwner(export_, owner);
  // The base initialization has to come before this, since the strategy is used here.
  strategy_->attachAttributeToDestination(static_cast<i32>(exportAttributeID), status);
  if (status.isFatal()) return;
  auto* manager = nQVORB100::castTo<nQVMRU220::iPrimitiveSettingsManager>(owner);
  if (!manager) return ::nQVTNR100::raiseAtLine(status, nQVORB100::kStatusWrongClass, "tRouteExpert", 0);
  terminalOperation_.initialize(*manager, status);
  // The device is dereferenced, so it must not be null.
  terminalOperation_.setDefaultDevice(*device, status);
  terminalOperation_.setWhatToDo(nQVMRU230::tTerminalOperationFlavor::kEnableOutputDriver, status);
}

void tOutputRouteExpert::exportToDestinations(const tRouteName& source, u32 modifiers, tStatus2& status,
                                              const tRouteName* nativeTerminal) {
  if (status.isFatal()) return;
  if (source.failed()) return raiseAt(status, nQVPAL100::kStatusMemoryFull, 273);
  if (!hasStrategy(status) || !hasUtilities(status)) return;
  bool terminalOperationUsed = false;
  const tRouteNameList& destinations = export_.get(status);
  // Resolved names are gathered apart and written back after the loop, so the list is not replaced
  // while it is being walked.
  tRouteNameList resolvedList;
  tRouteNameList routeDestinations;
  for (const tRouteName& destination : destinations) {
    if (status.isFatal()) break;
    if (destination.empty()) continue;
    tRouteName resolved;
    utilities_->resolve(destination, device_, resolved, status);
    // Two failures are tested: the list may not grow, or the stored copy of the name may have
    // failed.
    if (status.isNotFatal() && (!resolvedList.push_back(resolved) || resolvedList.back().failed()))
      raiseAt(status, nQVPAL100::kStatusMemoryFull, 292);
    // The native terminal stays in resolvedList but gets no route. For {"", "A", "B"} with "A"
    // native, two names are resolved and only "B" is routed.
    if (nativeTerminal && utilities_->isSameTerminal(destination, *nativeTerminal, device_, status)) {
      terminalOperation_.setTerminal(*nativeTerminal, status);
      terminalOperationUsed = true;
      continue;
    }
    if (status.isNotFatal() && (!routeDestinations.push_back(resolved) || routeDestinations.back().failed()))
      raiseAt(status, nQVPAL100::kStatusMemoryFull, 303);
  }
  // The attribute is written only if resolving changed the list.
  if (status.isNotFatal() && !(resolvedList == export_.getCurrentValue())) export_.setValue(resolvedList, status);
  if (terminalOperationUsed)
    terminalOperation_.compile(status);
  else
    terminalOperation_.release(status);
  // Called even if no destination remains, so the base class also learns of an empty list.
  tRouteExpert::routeToDestinations(source, routeDestinations, modifiers, status);
}

void tOutputRouteExpert::addCommitControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  if (!hasStrategy(status)) return;
  // The operation is asked first, so an export without a native terminal need not add one.
  if (terminalOperation_.expectsCommitControlOperation(status))
    collector.add(terminalOperation_.getCommitControlOperation(status), status);
  tRouteExpert::addCommitControlOperations(collector, status);
}

void tOutputRouteExpert::addUncommitControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  if (!hasStrategy(status)) return;
  if (terminalOperation_.expectsUncommitControlOperation(status))
    collector.add(terminalOperation_.getUncommitControlOperation(status), status);
  tRouteExpert::addUncommitControlOperations(collector, status);
}
}  // namespace nQVTNX100
