/*
 * Adapts one route specifier of the routing library to the strategy interface. Initialization
 * obtains the primitive-settings manager from the owner and binds the specifier to it, so it has
 * to precede the other calls. After that, terminals, modifiers and attribute links are handed
 * over, compile works on them, and the commit and uncommit operations are read back. The specifier
 * is the only state, and the caller's status travels through each call.
 */
#include "qvtnru/experts/tMRURoutePlanStrategy.h"

#include "framework/routing/iPrimitiveSettingsManager.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

void tMRURouteSpecifierStrategy::initialize(nQVORB100::tObject* owner, tStatus2& status) {
  if (status.isFatal()) return;
  auto* manager = nQVORB100::castTo<nQVMRU220::iPrimitiveSettingsManager>(owner);
  // An owner that does not provide this interface ends here, and the specifier is left
  // uninitialized.
  if (!manager) {
    QVTNR_RAISE(status, nQVORB100::kStatusWrongClass);
    return;
  }
  specifier_.initialize(*manager, status);
}

// This and the forwards below do not test the status first, so the specifier decides what happens
// when it is already fatal.
void tMRURouteSpecifierStrategy::setDefaultDevice(const nQVORB100::tGUID& device, tStatus2& status) {
  specifier_.setDefaultDevice(device, status);
}
void tMRURouteSpecifierStrategy::setSource(const tName& terminal, tStatus2& status) {
  specifier_.setSource(terminal, status);
}
void tMRURouteSpecifierStrategy::setDestination(const tName& terminal, tStatus2& status) {
  specifier_.setDestination(terminal, status);
}
void tMRURouteSpecifierStrategy::setDestinations(const tNameList& terminals, tStatus2& status) {
  specifier_.setDestinations(terminals, status);
}
void tMRURouteSpecifierStrategy::setSignalModifiers(u32 modifiers, tStatus2& status) {
  specifier_.setSignalModifiers(modifiers, status);
}
void tMRURouteSpecifierStrategy::attachAttributeToPolarity(i32 attributeID, tStatus2& status) {
  specifier_.attachAttributeToPolarity(attributeID, status);
}
void tMRURouteSpecifierStrategy::attachAttributeToSource(i32 attributeID, tStatus2& status) {
  specifier_.attachAttributeToSource(attributeID, status);
}
void tMRURouteSpecifierStrategy::attachAttributeToDestination(i32 attributeID, tStatus2& status) {
  specifier_.attachAttributeToDestination(attributeID, status);
}
void tMRURouteSpecifierStrategy::setErrorOnIdenticalTerminals(u32 flag, tStatus2& status) {
  specifier_.setErrorOnIdenticalTerminals(flag, status);
}
u32 tMRURouteSpecifierStrategy::expectsControlOperations(tStatus2& status) {
  return specifier_.expectsControlOperations(status);
}
void tMRURouteSpecifierStrategy::compile(tStatus2& status) { specifier_.compile(status); }
nQVMRL100::tControlOperation tMRURouteSpecifierStrategy::getCommitControlOperation(tStatus2& status) {
  return specifier_.getCommitControlOperation(status);
}
nQVMRL100::tControlOperation tMRURouteSpecifierStrategy::getUncommitControlOperation(tStatus2& status) {
  return specifier_.getUncommitControlOperation(status);
}
// Releases through the specifier but does not destroy it; the member lives as long as the
// strategy.
void tMRURouteSpecifierStrategy::release(tStatus2& status) { specifier_.release(status); }
}  // namespace nQVTNX100
