/*
 * Settles the rates, the divisor and the routes of the master timebase and of the sample-clock
 * timebase. After initialization the master timebase must be verified first, because the second
 * step derives its values from the master rate and from the flag that says whether that rate is
 * known. The second step then follows one of four paths: the master timebase itself, a named
 * internal timebase, the default source or an external terminal. User settings are either checked
 * against the derived values or used to derive them, and contradictions are reported. The
 * configured routes finally supply the control operations.
 */
#include "qvtnru/experts/tMasterTimebaseSubExpert.h"

#include "qvtnru/experts/expertStatus.h"
#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/experts/roundToU32.h"
#include "qvtnru/experts/tEdgeInvertableInputRouteExpert.h"
#include "qvtnru/experts/timingConflictReports.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/tPlatformObject.h"
#include "qvtnru/support/tTolerantDouble.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::f64k;
using tName = nQVTVXS100::tCaseInsensitiveBasicString;

constexpr const char* kSource = "tMasterTimebaseSubExpert";
constexpr i32 kStatusMasterRateConflict = -200307;
constexpr i32 kStatusTimebaseRateConflict = -200308;
constexpr i32 kStatusTimebaseDivisorConflict = -200309;
constexpr i32 kStatusRateWithoutMasterRate = -200132;
constexpr i32 kStatusDivisorNotListed = -200173;
// The kLine values are passed with kSource to the report functions; as constants they do not move
// when code in this file does.
constexpr i32 kLineMasterRate = 198;
constexpr i32 kLineSourceDivisor = 306;
constexpr i32 kLineSourceRate = 313;
constexpr i32 kLineNoMasterRate = 332;
constexpr i32 kLineUnroutedDivisor = 358;
constexpr i32 kLineUnroutedRate = 364;
constexpr i32 kLineDivisorNotListed = 436;
constexpr f64 kCloseness = 1e-7;
constexpr u32 kAllowOnboardClock = 1;

// Rates are compared with a tolerance because a quotient need not be exact: 1e8 / 3 has no exact
// double.
bool close(f64 a, f64 b) { return nQVTNR100::tTolerantDouble::equalWithin(a, b, kCloseness); }

}  // namespace

tMasterTimebaseSubExpert::tMasterTimebaseSubExpert()
    : masterRateAttribute(kMasterRateID), timebaseRateAttribute(kTimebaseRateID),
      masterDivisorAttribute(kMasterDivisorID) {}

tMasterTimebaseSubExpert::~tMasterTimebaseSubExpert() {
  // This object owns both routes and deletes them in the reverse order of their creation.
  nQVTNR100::deletePlatformObject(timebaseRoute);
  nQVTNR100::deletePlatformObject(masterTimebaseRoute);
}

// Without a timing record the base rate counts as 0.0.
f64 tMasterTimebaseSubExpert::baseRate() const { return timingRecord ? timingRecord->masterTimebaseRate : 0.0; }

bool tMasterTimebaseSubExpert::isListedDivisor(u32 k) const {
  if (!timingRecord || !timingRecord->divisors) return false;
  // The list ends at a zero, so 0 itself is never a listed divisor. With {1, 5, 200, 0}, k = 5 is
  // found, while k = 20 runs to the zero and gives false.
  for (const u32* d = timingRecord->divisors; *d != 0; ++d)
    if (*d == k) return true;
  return false;
}

void tMasterTimebaseSubExpert::initialize(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                                          const nQVORB100::tGUID* deviceGUID,
                                          const nQVTNR100::tBoardTimebaseDescriptor* record,
                                          const iRouteSpecifierStrategyParamBlock* paramBlock, tStatus2& status) {
  if (status.isFatal()) return;
  // These three pointers are stored, not copied from, so what they point to must outlive this
  // object.
  terminalUtilities = utilities;
  device = deviceGUID;
  timingRecord = record;
  nQVMEL200::iAttributeOwner* attributeOwner = nQVORB100::castTo<nQVMEL200::iAttributeOwner>(owner);
  masterRateAttribute.setOwner(attributeOwner);
  // The master route is built before the other two attributes get their owner; if it fails
  // fatally, they stay without one.
  masterTimebaseRoute = nQVTNR100::newPlatformObject<tInputRouteExpert>(
      status, owner, utilities, deviceGUID, kMasterSourceID, paramBlock, status, kAllowOnboardClock);
  if (status.isNotFatal()) timebaseRateAttribute.setOwner(attributeOwner);
  if (status.isNotFatal()) masterDivisorAttribute.setOwner(attributeOwner);
  timebaseRoute = nQVTNR100::newPlatformObject<tEdgeInvertableInputRouteExpert>(
      status, owner, utilities, deviceGUID, kTimebaseSourceID, kTimebaseEdgeID, paramBlock, status, kAllowOnboardClock);
}

nQVMEL200::iAttribute* tMasterTimebaseSubExpert::getAttribute(i32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  nQVMEL200::iAttribute* found = masterTimebaseRoute ? masterTimebaseRoute->getAttribute(id, status) : nullptr;
  if (!found && timebaseRoute) found = timebaseRoute->getAttribute(id, status);
  // The routes were asked first; only an ID that neither of them knows, with the status still
  // good, reaches the switch.
  if (found || status.isFatal()) return found;
  switch (id) {
    case kTimebaseRateID:
      return &timebaseRateAttribute;
    case kMasterDivisorID:
      return &masterDivisorAttribute;
    case kMasterRateID:
      return &masterRateAttribute;
    default:
      // An unknown ID is not an error: the status is left alone and the caller gets null.
      return nullptr;
  }
}

void tMasterTimebaseSubExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  if (status.isFatal()) return;
  masterRateAttribute.exportUserDesiredValue(writer, status);
  // A missing route is skipped here, whereas the control operations below treat it as an error.
  if (masterTimebaseRoute) masterTimebaseRoute->exportUserDesiredValues(writer, status);
  timebaseRateAttribute.exportUserDesiredValue(writer, status);
  masterDivisorAttribute.exportUserDesiredValue(writer, status);
  if (timebaseRoute) timebaseRoute->exportUserDesiredValues(writer, status);
}

void tMasterTimebaseSubExpert::addCommitControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  // Both routes are checked before either adds anything, so a missing second route cannot leave
  // the collector with the first one's operations alone.
  if (status.isFatal() || isMissing(masterTimebaseRoute, status) || isMissing(timebaseRoute, status)) return;
  masterTimebaseRoute->addCommitControlOperations(collector, status);
  timebaseRoute->addCommitControlOperations(collector, status);
}

void tMasterTimebaseSubExpert::addUncommitControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  if (status.isFatal() || isMissing(masterTimebaseRoute, status) || isMissing(timebaseRoute, status)) return;
  timebaseRoute->addUncommitControlOperations(collector, status);
  masterTimebaseRoute->addUncommitControlOperations(collector, status);
}

f64k tMasterTimebaseSubExpert::getMasterTimebaseRate(tStatus2& status) {
  // An empty result means that the rate is unknown or could not be read, not that it is zero; the
  // 1 in the other result marks a known rate.
  if (status.isFatal() || !masterRateKnown) return {};
  const f64 rate = masterRateAttribute.get(status);
  return status.isNotFatal() ? f64k{rate, 1} : f64k{};
}

f64k tMasterTimebaseSubExpert::getTimebaseRate(tStatus2& status) {
  // The flag is 0 until verify has run, so before that the result is empty even if the user set a
  // rate.
  if (status.isFatal() || !timebaseRateKnown) return {};
  const f64 rate = timebaseRateAttribute.get(status);
  return status.isNotFatal() ? f64k{rate, 1} : f64k{};
}

void tMasterTimebaseSubExpert::verifyMasterTimebase(tStatus2& status) {
  if (status.isFatal() || isMissing(masterTimebaseRoute, status)) return;
  const tName* masterTimebase = terminalName(eTerminalName::kMasterTimebase, status);
  if (!masterTimebase) return;
  // The route is configured before it is asked for its source, and the answer decides which of the
  // two cases below applies.
  masterTimebaseRoute->configure(*masterTimebase, 0, status);
  // Assumed known; only an external source whose rate the user left at its default clears it
  // again.
  masterRateKnown = 1;
  if (!masterTimebaseRoute->usesDefaultSource(status)) {
    // An external master timebase: its rate is what the user declared, if anything.
    if (status.isNotFatal() && masterRateAttribute.getState() == nQVMEL200::kStateDefault) masterRateKnown = 0;
    return;
  }
  // The onboard master timebase runs at the board's base rate; a rate the user set must agree.
  if (status.isNotFatal() && masterRateAttribute.getState() != nQVMEL200::kStateDefault) {
    const f64 rate = masterRateAttribute.get(status);
    // With a base rate of 20e6, a user rate of 10e6 is reported as a conflict, and the attribute
    // keeps that value.
    if (status.isNotFatal() && !close(rate, baseRate())) {
      reportConflict(masterTimebaseRoute->getSourceAttribute(), masterRateAttribute, kStatusMasterRateConflict, kSource,
                     kLineMasterRate, status);
      return;
    }
  }
  // Also reached by a user rate that agreed within the tolerance, so the attribute then receives
  // the exact base rate for the divisions that follow.
  masterRateAttribute.setValue(baseRate(), status);
}

// Works out the rate without setting an attribute or a route. An internal source comes first, then
// a user divisor on the default source, then the user's own rate; if none applies, the result is
// empty.
f64k tMasterTimebaseSubExpert::calculateTimebaseRate(tStatus2& status) {
  if (status.isFatal() || isMissing(timebaseRoute, status)) return {};
  nQVMEL200::tAttribute<nQVMEL200::tWideString>& source = timebaseRoute->getSourceAttribute();
  const u32 d = findSourceDivisor(source.get(status), status);
  // Zero means that the source names no internal timebase. Otherwise the divisor applies to the
  // base rate: 20e6 with d = 200 gives 100e3.
  if (d != 0) return status.isNotFatal() ? f64k{baseRate() / d, 1} : f64k{};
  // The divisor relates to the master timebase, so it counts only while the source is the default
  // one; for an external source it is ignored.
  if (timebaseRoute->usesDefaultSource(status) && status.isNotFatal() &&
      masterDivisorAttribute.getState() != nQVMEL200::kStateDefault) {
    const f64 master = masterRateAttribute.get(status);
    const u32 divisor = masterDivisorAttribute.get(status);
    return status.isNotFatal() ? f64k{master / divisor, 1} : f64k{};
  }
  if (timebaseRateAttribute.getState() != nQVMEL200::kStateDefault) {
    const f64 rate = timebaseRateAttribute.get(status);
    return status.isNotFatal() ? f64k{rate, 1} : f64k{};
  }
  return {};
}

void tMasterTimebaseSubExpert::verify(u32 defaultDivisor, const tName& destination, tStatus2& status,
                                      u32 useMasterTimebase, u32 releaseOnly) {
  if (status.isFatal() || isMissing(timebaseRoute, status)) return;
  // Only the route is given up; the attributes and the known flags keep their values.
  if (releaseOnly) {
    timebaseRoute->releaseRoute(status);
    return;
  }
  nQVMEL200::tAttribute<nQVMEL200::tWideString>& source = timebaseRoute->getSourceAttribute();
  if (useMasterTimebase) {
    // The sample-clock timebase is the master timebase itself.
    if (masterRateKnown) {
      const f64 master = masterRateAttribute.get(status);
      timebaseRateAttribute.setValue(master, status);
    }
    // An unknown master rate makes this rate unknown too, since both are the same signal here.
    timebaseRateKnown = masterRateKnown;
    if (status.isNotFatal()) {
      if (const tName* masterTimebase = terminalName(eTerminalName::kMasterTimebase, status))
        source.setValue(*masterTimebase, status);
    }
    timebaseRoute->configureWithEdge(destination, status);
    return;
  }
  // An onboard source is replaced by the attribute's default value before the lookups, so the
  // branches below see the default terminal.
  if (timebaseRoute->isOnboardSource(status) && status.isNotFatal()) source.setValue(source.getDefaultValue(), status);
  timebaseRateKnown = 1;
  const u32 d = findSourceDivisor(source.get(status), status);
  // Internal names are tried before the comparison with the default. Without terminal utilities
  // that comparison is impossible, and a source that is not internal is treated as external.
  if (d != 0) {
    verifyInternalSource(d, destination, status);
  } else if (terminalUtilities &&
             terminalUtilities->isSameTerminal(source.getCurrentValue(), source.getDefaultValue(), device, status)) {
    verifyDefaultSource(defaultDivisor, destination, status);
  } else {
    // An external sample-clock timebase, routed as it is.
    timebaseRoute->configureWithEdge(destination, status);
    if (status.isNotFatal() && timebaseRateAttribute.getState() == nQVMEL200::kStateDefault) timebaseRateKnown = 0;
  }
}

// The source names one of the board's internal timebases, which fixes divisor and rate.
void tMasterTimebaseSubExpert::verifyInternalSource(u32 d, const tName& destination, tStatus2& status) {
  nQVMEL200::tAttribute<nQVMEL200::tWideString>& source = timebaseRoute->getSourceAttribute();
  if (status.isNotFatal() && masterDivisorAttribute.getState() != nQVMEL200::kStateDefault) {
    // The attribute is read before the status is tested, so a failed read is not reported as a
    // conflict. If the source fixes d = 200 and the user set 100, the conflict is reported and
    // nothing is routed.
    if (masterDivisorAttribute.get(status) != d && status.isNotFatal()) {
      reportConflict(source, masterDivisorAttribute, kStatusTimebaseDivisorConflict, kSource, kLineSourceDivisor,
                     status);
      return;
    }
  }
  masterDivisorAttribute.setValue(d, status);
  // The rate follows from the board's base rate, not from the master rate attribute, so an
  // external master timebase does not change it.
  const f64 rate = baseRate() / d;
  if (status.isNotFatal() && timebaseRateAttribute.getState() != nQVMEL200::kStateDefault) {
    if (!close(timebaseRateAttribute.get(status), rate) && status.isNotFatal()) {
      reportConflict(source, timebaseRateAttribute, kStatusTimebaseRateConflict, kSource, kLineSourceRate, status);
      return;
    }
  }
  timebaseRateAttribute.setValue(rate, status);
  if (status.isNotFatal()) routeFromDivisor(d, destination, status);
}

// The source is the default, the master timebase: the divisor comes from the user or the caller.
void tMasterTimebaseSubExpert::verifyDefaultSource(u32 defaultDivisor, const tName& destination, tStatus2& status) {
  if (status.isFatal()) return;
  u32 k = 0;
  // False means that the conflict has already been reported, so nothing more is set or routed.
  if (!chooseDivisor(defaultDivisor, k, status)) return;
  const f64 master = masterRateAttribute.get(status);
  // The rate is computed again from the whole divisor. With a master rate of 100e6 and a user rate
  // of 30e6 the quotient is 3.33, k is 3 and the attribute is set to about 33.3e6.
  timebaseRateAttribute.setValue(master / k, status);
  checkMasterTimebaseDivisor(k, status);
  masterDivisorAttribute.setValue(k, status);
  // A false result means that the timing record pairs no terminal name with k; the report below
  // then names the divisor if it is not in its default state, otherwise the rate.
  if (status.isFatal() || routeFromDivisor(k, destination, status)) return;
  nQVMEL200::tAttribute<nQVMEL200::tWideString>& source = timebaseRoute->getSourceAttribute();
  if (masterDivisorAttribute.getState() != nQVMEL200::kStateDefault)
    reportConflict(source, masterDivisorAttribute, kStatusTimebaseDivisorConflict, kSource, kLineUnroutedDivisor,
                   status);
  else
    reportConflict(source, timebaseRateAttribute, kStatusTimebaseRateConflict, kSource, kLineUnroutedRate, status);
}

bool tMasterTimebaseSubExpert::chooseDivisor(u32 defaultDivisor, u32& k, tStatus2& status) {
  // A user divisor takes precedence over a user rate, and it is returned without being set again.
  if (masterDivisorAttribute.getState() != nQVMEL200::kStateDefault) {
    k = masterDivisorAttribute.get(status);
    return true;
  }
  if (timebaseRateAttribute.getState() != nQVMEL200::kStateDefault) {
    // A rate can be turned into a divisor only if the master rate is known, which fails for an
    // external master timebase without a declared rate.
    if (!masterRateKnown) {
      reportMasterRateConflict(status);
      return false;
    }
    const f64 master = masterRateAttribute.get(status);
    const f64 rate = timebaseRateAttribute.get(status);
    k = roundToU32(master / rate);
  } else {
    k = defaultDivisor;
  }
  masterDivisorAttribute.setValue(k, status);
  return true;
}

bool tMasterTimebaseSubExpert::routeFromDivisor(u32 d, const tName& destination, tStatus2& status) {
  if (!timingRecord || !timingRecord->divisors || !timingRecord->internalNames) return false;
  // The two arrays run in parallel, and the walk ends at the first zero divisor or null name. With
  // divisors {1, 5, 0} and names {"A", "B"}, d = 5 routes from "B".
  for (u32 i = 0; timingRecord->divisors[i] != 0 && timingRecord->internalNames[i]; ++i) {
    if (timingRecord->divisors[i] != d) continue;
    const tName name(timingRecord->internalNames[i]);
    timebaseRoute->routeToDestinationWithEdge(name, destination, status);
    // True means that a name was found; whether the routing worked is told by the status alone.
    return true;
  }
  return false;
}

void tMasterTimebaseSubExpert::reportMasterRateConflict(tStatus2& status) {
  reportRateConflict(masterRateAttribute, timebaseRateAttribute, masterDivisorAttribute, kStatusRateWithoutMasterRate,
                     kSource, kLineNoMasterRate, status);
}

void tMasterTimebaseSubExpert::checkMasterTimebaseDivisor(u32 k, tStatus2& status) {
  // Without a timing record no divisor is listed, so every k is reported here.
  if (status.isFatal() || isListedDivisor(k)) return;
  tConflictingAttributesStatusDescription description;
  // The ID lookups write to a status of their own and so cannot disturb the caller's; the rate is
  // read with the caller's status.
  nQVMDBG100::tStatus2 own;
  description.addU32Attribute(masterDivisorAttribute.getID(own), k);
  const f64 master = masterRateAttribute.get(status);
  description.addDoubleAttribute(masterRateAttribute.getID(own), master);
  raiseConflict(description, kStatusDivisorNotListed, kSource, kLineDivisorNotListed, status);
}
}  // namespace nQVTNX100
