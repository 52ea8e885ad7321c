/*
 * Settles the sample clock of a task from three parts: a timebase sub-expert, the sample-clock
 * route and an optional route that exports a timebase. initialize builds the parts and must come
 * first. verify routes the clock and then either divides the timebase rate down to the sample rate
 * or, when externalSampleClock is set, relies on the rate the user declared. Attribute look-up,
 * export and the commit operations are passed on to the parts, with the rate and divisor
 * attributes held here.
 */
#include "qvtnru/experts/tTimingExpert.h"

#include <algorithm>

#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/experts/timingConflictReports.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/caseInsensitive.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tPlatformObject.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::f64k;

constexpr const char* kSource = "tTimingExpert";
constexpr i32 kStatusRateWithoutTimebase = -200132;
constexpr i32 kStatusDivisorBelowMinimum = -200332;
constexpr i32 kWarningDivisorClamped = 200017;
constexpr i32 kStatusTimebaseRateMismatch = -201002;
// Report positions handed over together with kSource. They are constants, so moving the code below
// does not change what an error reports.
constexpr i32 kLineNoBoardRecord = 102;
constexpr i32 kLineRateConflict = 382;
constexpr i32 kLineBelowMinimum = 394;
constexpr i32 kLineClamped = 399;
constexpr i32 kLineNamedTimebase = 435;
constexpr i32 kItemRate = 81;
constexpr i32 kItemTerminal = 5;
constexpr u32 kAllowOnboardClock = 1;
constexpr f64 kRateTolerance = 1e-7;

// The onboard timebases a sample-clock source may name, with their rates.
struct tNamedTimebase {
  eTerminalName name;
  f64 rate;
};
constexpr tNamedTimebase kNamedTimebases[] = {
    {eTerminalName::k100kHzTimebase, 100000.0},
    {eTerminalName::k10MHzRefClock, 10000000.0},
    {eTerminalName::k20MHzTimebase, 20000000.0},
    {eTerminalName::k80MHzTimebase, 80000000.0},
};
}  // namespace

tTimingExpert::tTimingExpert() : rateAttribute(kRateID), divisorAttribute(kDivisorID) {}

// Each part is released by the counterpart of the call that created it. The parameter block goes
// last because the parts were given its address. An error from deleting the sub-expert is dropped,
// as a destructor has no status to report it in.
tTimingExpert::~tTimingExpert() {
  delete timebaseExportRoute;
  nQVTNR100::deletePlatformObject(sampleClockRoute);
  tStatus2 dropped;
  nQVTNR100::deleteObjectByClass(timebaseSubExpert, dropped);
  delete routeParamBlock;
}

void tTimingExpert::initialize(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                               const nQVORB100::tGUID& deviceGUID, const nQVTNR100::tBoardDescriptor* board,
                               tStatus2& status) {
  if (status.isFatal()) return;
  if (!board || !board->timebase) {
    nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kSource, kLineNoBoardRecord);
    return;
  }
  boardRecord = board;
  timingRecord = board->timebase;
  terminalUtilities = utilities;
  // The GUID is copied because the parts receive the address of this member, and the timebase
  // sub-expert keeps it; the caller's GUID need not outlive the call.
  device = deviceGUID;
  // Created ahead of the parts, since all three take it as an argument.
  routeParamBlock = new tMRURouteSpecifierStrategyParamBlock();
  if (!routeParamBlock) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  // A device that is no device gets no parts.
  if (device.isNull()) return;
  // divisorsBegin and divisorsEnd form a half-open range that leaves out the terminating 0: a list
  // of 1, 200, 0 gives two entries. A null list gives an empty range.
  divisorsBegin = timingRecord->divisors;
  divisorsEnd = divisorsBegin;
  while (divisorsEnd && *divisorsEnd != 0) ++divisorsEnd;
  createTimebaseSubExpert(status);
  if (timebaseSubExpert)
    timebaseSubExpert->initialize(owner, utilities, &device, timingRecord, routeParamBlock, status);
  nQVMEL200::iAttributeOwner* attributeOwner = nQVORB100::castTo<nQVMEL200::iAttributeOwner>(owner);
  if (status.isNotFatal()) rateAttribute.setOwner(attributeOwner);
  if (status.isNotFatal()) divisorAttribute.setOwner(attributeOwner);
  sampleClockRoute = nQVTNR100::newPlatformObject<tEdgeInvertableInputRouteExpert>(
      status, owner, utilities, &device, kSampleClockSourceID, kSampleClockEdgeID, routeParamBlock, status,
      kAllowOnboardClock);
  createTimebaseExportRoute(owner, status);
}

void tTimingExpert::createTimebaseSubExpert(tStatus2& status) {
  // The board's record chooses the concrete class by name. Without a name no sub-expert is made
  // and no error is set here; verify and the commit methods test for the missing part themselves.
  const char* className = timingRecord->subExpert ? timingRecord->subExpert->className : nullptr;
  if (status.isFatal() || !className) return;
  i32 code = 0;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(className, code);
  if (c) timebaseSubExpert = nQVTNR100::newInstanceAs<tTimebaseSubExpert>(*c, code);
  // Class look-up and creation both report into the plain code, which is carried into the status
  // here whether or not an object was made.
  status.setCode(code);
}

void tTimingExpert::createTimebaseExportRoute(nQVORB100::tObject* owner, tStatus2& status) {
  if (!timingRecord->timebaseExportFlag) return;
  eTerminalName terminal;
  u32 attributeID;
  // At most one timebase is exported. A board with both gets the 20 MHz timebase, because it is
  // tested first; a board with neither gets no export route.
  if (timingRecord->has20MHzTimebase) {
    terminal = eTerminalName::k20MHzTimebase;
    attributeID = k20MHzTimebaseExportID;
  } else if (timingRecord->hasReferenceClock) {
    terminal = eTerminalName::k10MHzRefClock;
    attributeID = kReferenceClockExportID;
  } else {
    return;
  }
  // The name is looked up under a status of its own and merged afterwards, so the look-up does not
  // see an error held from earlier steps.
  tStatus2 name;
  timebaseExportTerminal = terminalName(terminal, name);
  status.merge(name);
  timebaseExportRoute = new tOutputRouteExpert();
  if (!timebaseExportRoute) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return;
  }
  timebaseExportRoute->initialize(owner, terminalUtilities, &device, attributeID, routeParamBlock, status);
}

void tTimingExpert::addCommitControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  // The sub-expert and the sample-clock route are required, while the export route may be absent
  // and is simply skipped.
  if (status.isFatal() || isMissing(timebaseSubExpert, status) || isMissing(sampleClockRoute, status)) return;
  timebaseSubExpert->addCommitControlOperations(collector, status);
  sampleClockRoute->addCommitControlOperations(collector, status);
  if (timebaseExportRoute) timebaseExportRoute->addCommitControlOperations(collector, status);
}

void tTimingExpert::addUncommitControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  if (status.isFatal() || isMissing(timebaseSubExpert, status) || isMissing(sampleClockRoute, status)) return;
  // Operations are collected in the reverse of the commit order, so the timebase that the sample
  // clock may be derived from comes last.
  if (timebaseExportRoute) timebaseExportRoute->addUncommitControlOperations(collector, status);
  sampleClockRoute->addUncommitControlOperations(collector, status);
  timebaseSubExpert->addUncommitControlOperations(collector, status);
}

// These getters answer null for every argument and leave the status alone, so their null does not
// signal an error.
nQVMEL200::iAttribute* tTimingExpert::getAttribute(u32, u32, tStatus2&) { return nullptr; }
nQVORB100::tObject* tTimingExpert::getInterface(const nQVORB100::tClass&, tStatus2&) { return nullptr; }
nQVORB100::tObject* tTimingExpert::getTimingSource(tStatus2&) { return nullptr; }
void tTimingExpert::resetState(tStatus2&) {}

nQVMEL200::iAttribute* tTimingExpert::getAttribute(u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  const i32 key = static_cast<i32>(id);
  // The parts are asked before the two attributes held here, and the first one that knows the ID
  // wins. An error from a part ends the search; an ID unknown to all gives null with no error
  // added here.
  nQVMEL200::iAttribute* found = timebaseSubExpert ? timebaseSubExpert->getAttribute(key, status) : nullptr;
  if (!found && sampleClockRoute) found = sampleClockRoute->getAttribute(key, status);
  if (!found && timebaseExportRoute) found = timebaseExportRoute->getAttribute(key, status);
  if (found || status.isFatal()) return found;
  if (id == kRateID) return &rateAttribute;
  if (id == kDivisorID) return &divisorAttribute;
  return nullptr;
}

void tTimingExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  if (status.isFatal()) return;
  // Parts that were not created are skipped, so after initialize with a null device the rate and
  // the divisor are still written.
  if (timebaseSubExpert) timebaseSubExpert->exportUserDesiredValues(writer, status);
  rateAttribute.exportUserDesiredValue(writer, status);
  divisorAttribute.exportUserDesiredValue(writer, status);
  if (sampleClockRoute) sampleClockRoute->exportUserDesiredValues(writer, status);
  if (timebaseExportRoute) timebaseExportRoute->exportUserDesiredValues(writer, status);
}

void tTimingExpert::verify(u32 minDivisor, u32 maxDivisor, const tRouteName& destination, tStatus2& status,
                           nQVMEL200::tAttribute<tRouteName>** outSourceAttribute, f64k* outRate, tRound round,
                           u32 releaseOnly) {
  if (status.isFatal() || isMissing(timebaseSubExpert, status) || isMissing(sampleClockRoute, status)) return;
  // Releasing drops the sample-clock route and leaves both output arguments as they were.
  if (releaseOnly) {
    sampleClockRoute->releaseRoute(status);
    return;
  }
  sampleClockRoute->configureWithEdge(destination, status);
  rateKnown = 1;
  if (!externalSampleClock) {
    // False means the rate conflict path was taken; the outputs then stay untouched.
    if (!verifyDerivedClock(minDivisor, maxDivisor, round, status)) return;
  } else if (status.isNotFatal() && rateAttribute.getState() == nQVMEL200::kStateDefault) {
    // An external clock runs at whatever rate the user declared; without one it is unknown.
    rateKnown = 0;
  }
  if (outRate) {
    // An unknown rate is stored as 0 and handed out as the value 0 with the flag set to 1. The
    // check against named timebases needs a declared rate, so it runs only for an external clock
    // whose rate is known.
    if (!rateKnown) {
      rateAttribute.setValue(0.0, status);
    } else if (externalSampleClock) {
      checkNamedTimebase(status);
    }
    const f64 rate = rateAttribute.get(status);
    if (status.isNotFatal()) *outRate = f64k{rate, 1};
  }
  // A source attribute is handed out only for an external clock; a clock derived from the timebase
  // yields null.
  if (outSourceAttribute) *outSourceAttribute = externalSampleClock ? &sampleClockRoute->getSourceAttribute() : nullptr;
}

// Computes the divisor from the requested rate unless the user set one, then derives the actual
// rate from the divisor. From 20 MHz, a request for 3000 Hz gives 6666.67; if round makes that
// 6667, the rate attribute ends up at about 2999.85. The limits are applied to a computed divisor
// only.
bool tTimingExpert::verifyDerivedClock(u32 minDivisor, u32 maxDivisor, tRound round, tStatus2& status) {
  const f64k timebase = timebaseSubExpert->getTimebaseRate(status);
  if (status.isNotFatal() && divisorAttribute.getState() == nQVMEL200::kStateDefault) {
    if (!timebase.known) {
      reportRateConflict(status);
      return false;
    }
    // The ceiling lowers only a default rate. A rate the user set is taken as it stands and may
    // run into the divisor limits below.
    f64 requested = rateAttribute.getUserDesiredValue();
    if (rateAttribute.getState() == nQVMEL200::kStateDefault && defaultRateCeiling.known)
      requested = std::min(requested, defaultRateCeiling.value);
    u32 d = round(timebase.value / requested);
    // Too small a divisor means too fast a rate, so the report names the fastest possible one: 20
    // MHz with a minimum divisor of 16 allows 1.25 MHz.
    if (d < minDivisor) {
      nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
      description.addPropertyIDItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyAttribute, rateAttribute.getID());
      description.addDoubleItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyValue, requested);
      const f64 fastest = timebaseSubExpert->getTimebaseRate(status).get(status) / minDivisor;
      description.addDoubleItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyMaximum, fastest);
      if (status.isNotFatal()) nQVTNR100::raiseAtLine(status, kStatusDivisorBelowMinimum, kSource, kLineBelowMinimum,
                                                      &description);
      d = minDivisor;
    } else if (d > maxDivisor) {
      // A rate that is too slow is only a warning, and the clock runs faster than asked: 20 MHz
      // with a maximum divisor of 65535 gives about 305.18 Hz. The warning is raised only on a
      // clean status, so it cannot replace an earlier one.
      d = maxDivisor;
      if (status.getCode() == 0) nQVTNR100::raiseAtLine(status, kWarningDivisorClamped, kSource, kLineClamped);
    }
    divisorAttribute.setValue(d, status);
  }
  // An unknown timebase counts as 0 here, so with a divisor set by the user the resulting rate is
  // 0.
  const f64 rate = timebase.known && status.isNotFatal() ? timebase.value : 0.0;
  const u32 divisor = divisorAttribute.get(status);
  rateAttribute.setValue(rate / static_cast<f64>(divisor), status);
  return true;
}

// An external clock whose source names an onboard timebase must run at that timebase's rate.
void tTimingExpert::checkNamedTimebase(tStatus2& status) {
  const tRouteName& text = sampleClockRoute->getSourceAttribute().getUserDesiredValue();
  for (const tNamedTimebase& timebase : kNamedTimebases) {
    const tRouteName* name = terminalName(timebase.name, status);
    if (!name) return;
    // The name may stand anywhere in the source text and in any letter case; a negative result
    // means it does not occur.
    if (nQVTNR100::findCaseInsensitive(text.data(), text.size(), 0, name->data(), name->size()) < 0) continue;
    const f64 rate = rateAttribute.get(status);
    if (status.isFatal()) return;
    if (!nQVTNR100::tTolerantDouble::equalWithin(timebase.rate, rate, kRateTolerance)) {
      nQVMDBG100::tStatus2Description description;
      nQVTNR100::nQVMORWEN_1_0::addDoubleReportItem(kItemRate, rate, description, status);
      nQVTNR100::nQVMORWEN_1_0::addStringReportItem(kItemTerminal, text, description, status);
      if (status.isNotFatal())
        nQVTNR100::raiseAtLine(status, kStatusTimebaseRateMismatch, kSource, kLineNamedTimebase, &description);
      // The first name found decides, whether its rate matched or not. A source naming the 20 MHz
      // timebase with a declared rate of 10 MHz ends in the mismatch error.
      return;
    }
  }
}

// The divisor must be computed while the timebase rate is unknown.
void tTimingExpert::reportRateConflict(tStatus2& status) {
  nQVMEL200::iAttribute* attribute =
      timebaseSubExpert->getAttribute(static_cast<i32>(tTimebaseSubExpert::kTimebaseRateID), status);
  // The sub-expert returns a general attribute, but the report needs the double type. If the cast
  // fails, the wrong-class code is set and no conflict is reported.
  auto* timebaseRate = nQVORB100::castTo<nQVMEL200::tAttribute<f64>>(attribute);
  if (!timebaseRate) {
    status.setCode(nQVORB100::kStatusWrongClass);
    return;
  }
  // The namespace is spelled out because this member function has the same name and would hide the
  // free function that builds the report.
  nQVTNX100::reportRateConflict(*timebaseRate, rateAttribute, divisorAttribute, kStatusRateWithoutTimebase, kSource,
                                kLineRateConflict, status);
}
}  // namespace nQVTNX100
