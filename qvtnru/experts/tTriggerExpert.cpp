/*
 * Holds a trigger's type attribute with its input and export routes, and performs the last routing
 * step once the type is settled. The constructor sets up the attribute and both routes. The
 * protected helpers let a derived class check the type, source and names, and `configure` then
 * reads the type to choose between default routing and the timing check before it exports. The
 * describe helpers use a status of their own, so filling an error description leaves the caller's
 * status alone.
 */
#include "qvtnru/experts/tTriggerExpert.h"

#include "qvtnru/experts/expertStatus.h"
#include "qvtnru/support/reportItems.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

tTriggerExpert::tTriggerExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                               const nQVORB100::tGUID* device, const iRouteSpecifierStrategyParamBlock* paramBlock,
                               u32 typeAttributeID, u32 exportAttributeID, tStatus2& status)
    : type_(typeAttributeID) {
  // The routes are initialized even under an error and receive the same status; only the ownership
  // step is skipped.
  if (status.isNotFatal()) own(type_, owner);
  exportRoute_.initialize(owner, utilities, device, exportAttributeID, paramBlock, status);
  inputRoute_.initialize(owner, utilities, device, paramBlock, status);
}

void tTriggerExpert::own(nQVMEL200::tAttributeBase& attribute, nQVORB100::tObject* owner) {
  attribute.setOwner(nQVORB100::castTo<nQVMEL200::iAttributeOwner>(owner));
}

void tTriggerExpert::setTypeDescription(tTriggerDescription& description) {
  tStatus2 scratch;
  const i32 value = type_.get(scratch);
  description.addPropertyEnumValue(type_.getID(scratch), value);
}

// Another type leaves the description untouched, so calls for several digital types can follow one
// another and only matching ones add items.
void tTriggerExpert::describeDigitalSource(i32 digitalType, tInputRouteExpert& route,
                                           tTriggerDescription& description) {
  tStatus2 scratch;
  if (getType(scratch) != digitalType) return;
  route.resolveSource(scratch);
  nQVMEL200::tAttribute<tRouteName>& source = route.getSourceAttribute();
  const tRouteName& value = source.get(scratch);
  if (value == u"")
    description.addPropertyIDItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyAttribute, source.getID(scratch));
  else
    description.addPropertyStringValue(source.getID(scratch), value);
}

void tTriggerExpert::describeDigitalValue(i32 digitalType, nQVMEL200::tAttribute<i32>& attribute,
                                          tTriggerDescription& description) {
  tStatus2 scratch;
  if (getType(scratch) != digitalType) return;
  const i32 value = attribute.get(scratch);
  description.addPropertyEnumValue(attribute.getID(scratch), value);
}

bool tTriggerExpert::hasDigitalSource(tInputRouteExpert& route, tStatus2& status) {
  if (!(route.getSourceAttribute().get(status) == u"")) return true;
  tTriggerDescription description;
  setSourceDescription(description);
  QVTNR_RAISE_DESC(status, kStatusEmptyTriggerSource, &description);
  return false;
}

nQVMEL200::tAttributeBase* tTriggerExpert::getAttribute(i32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (static_cast<u32>(id) == type_.getID()) return &type_;
  // A null answer from the export route lets the search go on to the input route, with the same
  // status.
  if (nQVMEL200::tAttributeBase* found = getExportRoute()->getAttribute(id, status)) return found;
  return getInputRoute()->getAttribute(id, status);
}

// The array length is fixed at five, so a caller with fewer types must repeat one: entries left
// out of an initializer become 0 and would accept type 0.
bool tTriggerExpert::acceptsType(const i32 (&accepted)[5], tStatus2& status) {
  if (status.isFatal()) return false;
  const i32 type = getType(status);
  for (i32 a : accepted)
    if (a == type) return status.isNotFatal();
  QVTNR_RAISE(status, kStatusUnsupportedCase);
  return false;
}

tRouteName tTriggerExpert::copyTerminalName(eTerminalName name, tStatus2& status) {
  const tRouteName* shared = terminalName(name, status);
  if (shared) return *shared;
  // A name marked failed carries the missing terminal on to `checkStrings`, which stops
  // `configure` before anything is routed.
  tRouteName missing;
  missing.setFailed();
  return missing;
}

bool tTriggerExpert::checkStrings(const tRouteName& defaultSource, const tRouteName& destination,
                                  const tRouteName& exportSource, tStatus2& status) {
  if (status.isFatal()) return false;
  for (const tRouteName* s : {&defaultSource, &destination, &exportSource})
    if (s->failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  return status.isNotFatal();
}

void tTriggerExpert::configure(tSampleTimingTypeAttribute& sampleTimingType, const tRouteName& defaultSource,
                               const void*, const tRouteName& destination, const tRouteName& exportSource,
                               tStatus2& status) {
  if (!checkStrings(defaultSource, destination, exportSource, status)) return;
  // Type 10230 with timing 10390 routes the default source and raises nothing. Another type with
  // 10390 raises -200262, and with other timings no input is routed here.
  if (getType(status) == kTriggerNone) {
    getInputRoute()->routeToDestination(defaultSource, destination, kSignalUnchanged, status);
  } else if (sampleTimingType.get(status) == kSampleTimingOnDemand) {
    tTriggerDescription description;
    // Both attributes were read through `get` above, so their current values are the ones that
    // were compared.
    description.addPropertyEnumValue(type_.getID(), type_.getCurrentValue());
    description.addPropertyEnumValue(sampleTimingType.getID(), sampleTimingType.getCurrentValue());
    QVTNR_RAISE_DESC(status, kStatusTriggerWithOnDemandTiming, &description);
  }
  getExportRoute()->exportToDestinations(exportSource, kSignalUnchanged, status, nullptr);
}
}  // namespace nQVTNX100
