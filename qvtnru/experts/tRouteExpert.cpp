/*
 * Manages one signal route through a strategy object that it owns. initialize must succeed first,
 * since it creates the strategy; the route methods then set source, destinations and modifiers and
 * compile them. Commit and uncommit operations are fetched from the strategy, and releaseRoute
 * drops the route but keeps the strategy for another one. Changing or releasing the route sets
 * dirty_, which an owner clears through setDirty.
 */
#include "qvtnru/experts/tRouteExpert.h"

#include "framework/mel/iAttributeOwner.h"
#include "qvtnru/experts/routeStrategyFactory.h"
#include "qvtnru/experts/expertStatus.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

namespace {
constexpr const char* kSource = "tRouteExpert";
}  // namespace

// The strategy is owned here alone, as copying is deleted; deleting null is harmless when
// initialize never created one.
tRouteExpert::~tRouteExpert() { delete strategy_; }

void tRouteExpert::raiseAt(tStatus2& status, i32 code, i32 line) {
  nQVTNR100::raiseAtLine(status, code, kSource, line);
}

void tRouteExpert::setAttributeOwner(nQVMEL200::tAttributeBase& attribute, nQVORB100::tObject* owner) {
  attribute.setOwner(nQVORB100::castTo<nQVMEL200::iAttributeOwner>(owner));
}

bool tRouteExpert::hasStrategy(tStatus2& status) const {
  // An earlier fatal error is kept and not covered by the missing-object code.
  if (status.isFatal()) return false;
  if (!strategy_) ::nQVTNR100::raiseAtLine(status, kStatusMissingObject, kSource, 0);
  return strategy_ != nullptr;
}

bool tRouteExpert::hasUtilities(tStatus2& status) const {
  if (status.isFatal()) return false;
  if (!utilities_ || !device_) ::nQVTNR100::raiseAtLine(status, kStatusMissingObject, kSource, 0);
  return utilities_ && device_;
}

nQVMEL200::tAttributeBase* tRouteExpert::getAttribute(i32, tStatus2&) { return nullptr; }

void tRouteExpert::exportUserDesiredValues(nQVORB100::iObjectWriter&, tStatus2&) {}

void tRouteExpert::initialize(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                              const nQVORB100::tGUID* device, const iRouteSpecifierStrategyParamBlock* paramBlock,
                              tStatus2& status) {
  if (status.isFatal()) return;
  // Both pointers are borrowed and stored before the checks, so they are set even when initialize
  // then fails.
  device_ = device;
  utilities_ = utilities;
  if (!paramBlock) return raiseAt(status, kStatusUnsupportedCase, 77);
  if (!device) return ::nQVTNR100::raiseAtLine(status, kStatusMissingObject, kSource, 0);
  iRouteSpecifierStrategy* strategy = createRouteSpecifierStrategy(paramBlock, status);
  if (!strategy) return;
  // The old strategy is deleted only once its replacement exists, so a factory failure leaves it
  // in place.
  delete strategy_;
  strategy_ = strategy;
  strategy_->initialize(owner, status);
  strategy_->setDefaultDevice(*device, status);
  dirty_ = 1;
}

void tRouteExpert::routeToDestination(const tRouteName& source, const tRouteName& destination, u32 modifiers,
                                      tStatus2& status) {
  if (status.isFatal()) return;
  // A failed string makes the status fatal, hasStrategy then returns false, and the bad name does
  // not reach the strategy.
  if (source.failed()) raiseAt(status, nQVPAL100::kStatusMemoryFull, 106);
  if (destination.failed()) raiseAt(status, nQVPAL100::kStatusMemoryFull, 107);
  if (!hasStrategy(status)) return;
  strategy_->setSource(source, status);
  // Set before compiling, so the route counts as changed even if a later step fails.
  dirty_ = 1;
  strategy_->setDestination(destination, status);
  compileWith(modifiers, status);
}

void tRouteExpert::routeToDestinations(const tRouteName& source, const tRouteNameList& destinations, u32 modifiers,
                                       tStatus2& status) {
  if (status.isFatal()) return;
  if (source.failed()) raiseAt(status, nQVPAL100::kStatusMemoryFull, 131);
  if (destinations.failed()) raiseAt(status, nQVPAL100::kStatusMemoryFull, 132);
  // The list can be intact while one of its strings failed to copy, so each element is checked
  // too.
  for (const tRouteName& d : destinations)
    if (d.failed()) raiseAt(status, nQVPAL100::kStatusMemoryFull, 137);
  if (!hasStrategy(status)) return;
  strategy_->setSource(source, status);
  dirty_ = 1;
  strategy_->setDestinations(destinations, status);
  compileWith(modifiers, status);
}

void tRouteExpert::compileWith(u32 modifiers, tStatus2& status) {
  strategy_->setSignalModifiers(modifiers, status);
  strategy_->setErrorOnIdenticalTerminals(1, status);
  // Compiling comes last because it works on the source, destinations, modifiers and error setting
  // given before it.
  strategy_->compile(status);
}

void tRouteExpert::addCommitControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  if (!hasStrategy(status)) return;
  // A route that expects no operations is normal: nothing is added and no error is raised.
  if (strategy_->expectsControlOperations(status)) collector.add(strategy_->getCommitControlOperation(status), status);
}

void tRouteExpert::addUncommitControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  if (!hasStrategy(status)) return;
  if (strategy_->expectsControlOperations(status))
    collector.add(strategy_->getUncommitControlOperation(status), status);
}

void tRouteExpert::releaseRoute(tStatus2& status) {
  if (!hasStrategy(status)) return;
  strategy_->release(status);
  // The route must be specified again before use, which the flag tells the owner.
  dirty_ = 1;
}
}  // namespace nQVTNX100
