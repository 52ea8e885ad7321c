/*
 * Keeps a route's source in a user attribute and hands it to the strategy only when it has to be
 * specified again. configure passes the source on, stores its resolved name back in the attribute
 * and then sets the attribute's flag. Later calls skip that part until the flag is cleared or the
 * route is marked dirty, but still pass the destination and modifiers. usesDefaultSource reads the
 * same flag to choose which form of the default to compare with.
 */
#include "qvtnru/experts/tInputRouteExpert.h"

#include "qvtnru/experts/kTerminalNames.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

namespace {
constexpr const char16_t* kOnboardClock = u"OnboardClock";
}  // namespace

tInputRouteExpert::tInputRouteExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                                     const nQVORB100::tGUID* device, u32 sourceAttributeID,
                                     const iRouteSpecifierStrategyParamBlock* paramBlock, tStatus2& status,
                                     u32 allowOnboardClock)
    : source_(sourceAttributeID, status), allowOnboardClock_(allowOnboardClock) {
  if (resolvedDefaultSource_.failed()) raiseAt(status, nQVPAL100::kStatusMemoryFull, 442);
  // Must come before strategy_ is used below; the error check in between keeps a failed initialize
  // from reaching it.
  initialize(owner, utilities, device, paramBlock, status);
  if (status.isFatal()) return;
  setAttributeOwner(source_, owner);
  strategy_->attachAttributeToSource(static_cast<i32>(sourceAttributeID), status);
}

nQVMEL200::tAttributeBase* tInputRouteExpert::getAttribute(i32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  return static_cast<u32>(id) == source_.getID() ? &source_ : nullptr;
}

void tInputRouteExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  source_.exportUserDesiredValue(writer, status);
}

u32 tInputRouteExpert::isOnboardSource(tStatus2& status) {
  if (status.isFatal()) return 1;
  // Read before the clock test, so a read error reaches status even where the onboard clock is not
  // allowed.
  const tRouteName& source = source_.get(status);
  if (!allowOnboardClock_) return 0;
  const tRouteName* empty = terminalName(eTerminalName::kEmpty, status);
  if (!empty) return 1;
  return source == *empty || source == kOnboardClock ? 1 : 0;
}

u32 tInputRouteExpert::usesDefaultSource(tStatus2& status) {
  if (isOnboardSource(status)) return 1;
  if (!hasUtilities(status)) return 0;
  const tRouteName* comparison = &source_.getDefaultValue();
  if (source_.getFlag()) {
    // Resolved on first need and then kept; while the result is still empty, the next call tries
    // again.
    if (resolvedDefaultSource_.empty()) utilities_->resolve(source_.getDefaultValue(), device_, resolvedDefaultSource_, status);
    comparison = &resolvedDefaultSource_;
  }
  const tRouteName& source = source_.get(status);
  return utilities_->isSameTerminal(source, *comparison, device_, status) ? 1 : 0;
}

void tInputRouteExpert::resolveSource(tStatus2& status) {
  if (!hasUtilities(status)) return;
  tRouteName resolved;
  utilities_->resolve(source_.getCurrentValue(), device_, resolved, status);
  // The attribute is written only if the name really changes, and a failed resolve leaves the
  // user's name in place.
  if (status.isNotFatal() && !(resolved == source_.getCurrentValue())) source_.setValue(resolved, status);
}

void tInputRouteExpert::configure(const tRouteName& destination, u32 modifiers, tStatus2& status) {
  if (status.isFatal()) return;
  if (destination.failed()) return raiseAt(status, nQVPAL100::kStatusMemoryFull, 478);
  if (!hasStrategy(status)) return;
  if (!source_.getFlag() || dirty_) {
    // With the clock allowed, a source of "OnboardClock" is overwritten by the attribute's
    // default, and the next line passes that default to the strategy.
    if (isOnboardSource(status)) source_.setValue(source_.getDefaultValue(), status);
    strategy_->setSource(source_.get(status), status);
    resolveSource(status);
    // Done last, so that an error in the steps above makes the next configure repeat them.
    if (status.isNotFatal()) {
      source_.setFlag(1);
      dirty_ = 0;
    }
  }
  // Outside the block above, so a source that is already verified can be routed to a new
  // destination or with new modifiers.
  strategy_->setDestination(destination, status);
  compileWith(modifiers, status);
}
}  // namespace nQVTNX100
