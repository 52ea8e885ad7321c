/*
 * Collects the parts of a route through setters and compiles them into settings that the routing
 * primitive publishes to the manager. A setter that changes an input of the search clears
 * planned_, and compile searches again only when planHolds() rejects the stored plan. initialize
 * must come before compile. A failed search or publish, or a route with nothing to drive, ends in
 * dropRoute, which withdraws the primitive and clears the result.
 */
#include "framework/routing/routeCompiler.h"

#include "framework/dbg/raiseAt.h"
#include "framework/hwcf/tDeviceConfiguration.h"

namespace nQVMRU220 {
namespace {
constexpr const char* kComponent = "qvmru";
constexpr i32 kStatusNotInitialized = -50004;

void raise(nQVMDBG100::tStatus2& status, i32 code,
           nQVMDBG100::tSourceLocation where = nQVMDBG100::tSourceLocation::current()) {
  nQVMDBG100::raiseAt(status, code, kComponent, where);
}

template <class T>
void copyInto(T& to, const T& from, nQVMDBG100::tStatus2& status) {
  // The copy reports a failed allocation through the target's mark, so the mark is read after the
  // assignment. A list that had failed before passes its mark on and raises the error too.
  to = from;
  if (to.failed()) raise(status, nQVPAL100::kStatusMemoryFull);
}

// Spelled alike, so that a plan searched for one is the plan of the other.
bool sameNames(const tRouteSpecifier::tNameList& a, const tRouteSpecifier::tNameList& b) {
  // Order counts: the same names in another sequence make a different list.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].view() != b[i].view()) return false;
  return true;
}
}  // namespace

void tRouteSpecifier::initialize(iPrimitiveSettingsManager& manager, nQVMDBG100::tStatus2& status) {
  if (enter(kInitialize, status)) primitive_.setManager(&manager);
}

void tRouteSpecifier::setDefaultDevice(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status) {
  if (!enter(kSetDefaultDevice, status)) return;
  // Compares before device_ is overwritten; setting the same device again keeps the plan.
  if (device != device_) planned_ = false;
  device_ = device;
}

void tRouteSpecifier::setSource(const tName& terminal, nQVMDBG100::tStatus2& status) {
  if (!enter(kSetSource, status)) return;
  // A terminal with the failure mark ends the plan even when its text matches.
  if (terminal.view() != source_.view() || terminal.failed()) planned_ = false;
  copyInto(source_, terminal, status);
}

void tRouteSpecifier::setDestination(const tName& terminal, nQVMDBG100::tStatus2& status) {
  if (!enter(kSetDestination, status)) return;
  // The size test comes first because it guards the access to element 0 of an empty list.
  if (destinations_.size() != 1 || destinations_[0].view() != terminal.view() || terminal.failed()) planned_ = false;
  destinations_.clear();
  // Either the list cannot grow or the name's own copy fails; the short circuit keeps element 0
  // from being read when the push failed.
  if (!destinations_.push_back(terminal) || destinations_[0].failed()) raise(status, nQVPAL100::kStatusMemoryFull);
}

void tRouteSpecifier::setDestinations(const tNameList& terminals, nQVMDBG100::tStatus2& status) {
  if (!enter(kSetDestinations, status)) return;
  if (terminals.failed() || !sameNames(terminals, destinations_)) planned_ = false;
  copyInto(destinations_, terminals, status);
  // The list's mark does not cover the marks of the names inside it, so each name is checked as
  // well.
  for (const tName& d : destinations_)
    if (d.failed()) return raise(status, nQVPAL100::kStatusMemoryFull);
}

void tRouteSpecifier::setSignalModifiers(u32 modifiers, nQVMDBG100::tStatus2& status) {
  if (!enter(kSetSignalModifiers, status)) return;
  if (modifiers != modifiers_) planned_ = false;
  modifiers_ = modifiers;
}

void tRouteSpecifier::attachAttributeToPolarity(i32 attributeID, nQVMDBG100::tStatus2& status) {
  // The attached attributes leave planned_ alone, because the search does not take them as input.
  if (enter(kAttachAttributeToPolarity, status)) attached_[0] = attributeID;
}

void tRouteSpecifier::attachAttributeToSource(i32 attributeID, nQVMDBG100::tStatus2& status) {
  if (enter(kAttachAttributeToSource, status)) attached_[1] = attributeID;
}

void tRouteSpecifier::attachAttributeToDestination(i32 attributeID, nQVMDBG100::tStatus2& status) {
  if (enter(kAttachAttributeToDestination, status)) attached_[2] = attributeID;
}

i32 tRouteSpecifier::getAttachedAttribute(eCall attach) const {
  switch (attach) {
    case kAttachAttributeToPolarity: return attached_[0];
    case kAttachAttributeToSource: return attached_[1];
    case kAttachAttributeToDestination: return attached_[2];
    // 0 is also what an attribute that was never attached reads as.
    default: return 0;
  }
}

void tRouteSpecifier::setErrorOnIdenticalTerminals(u32 flag, nQVMDBG100::tStatus2& status) {
  if (!enter(kSetErrorOnIdenticalTerminals, status)) return;
  if (flag != errorOnIdenticalTerminals_) planned_ = false;
  errorOnIdenticalTerminals_ = flag;
}

u32 tRouteSpecifier::expectsControlOperations(nQVMDBG100::tStatus2& status) {
  // enter stands first so that the call is counted even when nothing is compiled.
  return enter(kExpectsControlOperations, status) && expects_ ? 1 : 0;
}

bool tRouteSpecifier::planHolds() const {
  // planned_ covers the inputs given through setters; the publication and the configuration
  // generation can change without one and are checked here.
  return planned_ && expects_ && primitive_.isPublished() &&
         plannedConfiguration_ == nQVMHWCF100::tDeviceConfiguration::generation();
}

void tRouteSpecifier::dropRoute(nQVMDBG100::tStatus2& status) {
  planned_ = false;
  expects_ = false;
  route_ = tRoute();
  // A fresh status lets the withdrawal start without the error that may have led here; its outcome
  // is merged in afterwards.
  nQVMDBG100::tStatus2 local;
  primitive_.withdraw(local);
  status.merge(local);
}

void tRouteSpecifier::compile(nQVMDBG100::tStatus2& status) {
  if (!enter(kCompile, status)) return;
  if (!primitive_.getManager()) return raise(status, kStatusNotInitialized);
  if (planHolds()) {
    // settings_ still holds the selectors of the last successful compile, so no search is needed.
    primitive_.publish(settings_, status);
    if (status.isFatal()) dropRoute(status);
    return;
  }
  // Cleared before the early returns below, so that a compile that stops halfway leaves no plan to
  // reuse.
  planned_ = false;
  // Read before the search: a change of the configuration during it makes the next compile search again.
  const u64 configuration = nQVMHWCF100::tDeviceConfiguration::generation();
  // Empty names are left out: "PFI0" and "" give one target, and a list of empty names alone skips
  // the search and drops the route.
  tNameList targets;
  for (const tName& d : destinations_)
    if (!d.empty() && !targets.push_back(d)) return raise(status, nQVPAL100::kStatusMemoryFull);
  // The search fills a local route, so route_ never holds a half-finished result.
  tRoute route;
  if (!targets.empty()) search_.search(device_, source_, targets, modifiers_, errorOnIdenticalTerminals_, route, status);
  // Nothing to drive (no destination, or each one the source itself) needs no primitive.
  if (status.isFatal() || route.settings.empty()) return dropRoute(status);
  settings_.device = route.device;
  // Copied, not moved, because route_ takes the whole route below and getRoute shows its settings.
  // A failed copy is caught by the status check after publish.
  copyInto(settings_.selectors, route.settings, status);
  settings_.outputLines.clear();
  primitive_.publish(settings_, status);
  if (status.isFatal()) return dropRoute(status);
  // The new state is taken over only once the publish has succeeded.
  route_ = std::move(route);
  expects_ = true;
  planned_ = true;
  plannedConfiguration_ = configuration;
}

nQVMRL100::tControlOperation tRouteSpecifier::getCommitControlOperation(nQVMDBG100::tStatus2& status) {
  // The result of enter is ignored: the call is counted, and the operation comes back even under
  // an error.
  enter(kGetCommitControlOperation, status);
  return primitive_.commitOperation();
}

nQVMRL100::tControlOperation tRouteSpecifier::getUncommitControlOperation(nQVMDBG100::tStatus2& status) {
  enter(kGetUncommitControlOperation, status);
  return primitive_.uncommitOperation();
}

void tRouteSpecifier::release(nQVMDBG100::tStatus2& status) {
  // Under an incoming error the call is only counted and the route stays as it is.
  if (enter(kRelease, status)) dropRoute(status);
}
}  // namespace nQVMRU220
