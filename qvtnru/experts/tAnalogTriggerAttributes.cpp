/*
 * Implements the steps that edge and level triggers share over their ten analog attributes; the
 * two condition enums are what differs between them. The trigger type selects the level group, the
 * window group or neither. The main path is claim: it claims the source on the circuit, uses the
 * resulting channel context to claim the level or window, and then routes the comparison event to
 * the destination, inverted where the claimed condition is the opposite of the wanted one. The
 * describe methods add the attributes of the active group to a report.
 */
#include "qvtnru/experts/tAnalogTriggerAttributes.h"

#include <type_traits>

#include "qvtnru/experts/expertStatus.h"
#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/support/reportItems.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;
using namespace nQVTVXA100;

namespace {
void describeString(nQVMEL200::tAttribute<nQVMEL200::tWideString>& attribute, tTriggerDescription& description) {
  tStatus2 scratch;
  const nQVMEL200::tWideString& value = attribute.get(scratch);
  description.addPropertyStringValue(attribute.getID(scratch), value);
}
void describeEnum(nQVMEL200::tAttribute<i32>& attribute, tTriggerDescription& description) {
  tStatus2 scratch;
  const i32 value = attribute.get(scratch);
  description.addPropertyEnumValue(attribute.getID(scratch), value);
}
void describeDouble(nQVMEL200::tAttribute<f64>& attribute, tTriggerDescription& description) {
  tStatus2 scratch;
  const f64 value = attribute.get(scratch);
  description.addPropertyDoubleValue(attribute.getID(scratch), value);
}
// An enumeration whose value the report gives as a double.
void describeEnumAsDouble(nQVMEL200::tAttribute<i32>& attribute, tTriggerDescription& description) {
  tStatus2 scratch;
  const i32 value = attribute.get(scratch);
  // The ID and the value go in as two separate items, so a slope of 10280 is reported as the
  // double 10280.0.
  description.addPropertyIDItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyAttribute, attribute.getID(scratch));
  description.addDoubleItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyValue, static_cast<f64>(value));
}
bool isDefault(const nQVMEL200::tAttributeBase& attribute) { return attribute.getState() == nQVMEL200::kStateDefault; }
}  // namespace

// The IDs are taken by position: 0 to 4 belong to the level group and 5 to 9 to the window group.
// Two swapped IDs would still compile but would tie values to the wrong attributes.
template <class C, class W>
tAnalogTriggerAttributes<C, W>::tAnalogTriggerAttributes(const u32 (&ids)[kCount], u32 available, tStatus2& status)
    : source(ids[0], status),
      condition(ids[1]),
      level(ids[2]),
      hysteresis(ids[3]),
      coupling(ids[4]),
      windowSource(ids[5], status),
      windowCondition(ids[6]),
      windowTop(ids[7]),
      windowBottom(ids[8]),
      windowCoupling(ids[9]),
      analogTriggerAvailable(available) {}

template <class C, class W>
void tAnalogTriggerAttributes<C, W>::own(nQVORB100::tObject* owner, tStatus2& status) {
  for (nQVMEL200::tAttributeBase* a : all())
    if (status.isNotFatal()) tTriggerExpert::own(*a, owner);
}

// The result points into this object, so the caller must neither free it nor keep it longer than
// the trigger.
template <class C, class W>
nQVMEL200::tAttributeBase* tAnalogTriggerAttributes<C, W>::find(i32 id) {
  for (nQVMEL200::tAttributeBase* a : all())
    if (a->getID() == static_cast<u32>(id)) return a;
  return nullptr;
}

template <class C, class W>
void tAnalogTriggerAttributes<C, W>::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  for (nQVMEL200::tAttributeBase* a : all()) a->exportUserDesiredValue(writer, status);
}

template <class C, class W>
void tAnalogTriggerAttributes<C, W>::checkAvailability(tStatus2& status) {
  if (status.isFatal() || analogTriggerAvailable) return;
  bool anySet = false;
  // The trigger type plays no part here: an attribute that was set counts even if the selected
  // type would not use it.
  for (nQVMEL200::tAttributeBase* a : all()) anySet = anySet || !isDefault(*a);
  if (!anySet) return;
  tTriggerDescription description;
  // Only attributes that were set are added, so setting just the level reports one ID and value.
  // The two conditions appear as doubles here, whereas describeSlope and describeWindowCondition
  // report them as enums.
  if (!isDefault(source)) describeString(source, description);
  if (!isDefault(condition)) describeEnumAsDouble(condition, description);
  if (!isDefault(level)) describeDouble(level, description);
  if (!isDefault(hysteresis)) describeDouble(hysteresis, description);
  if (!isDefault(coupling)) describeEnum(coupling, description);
  if (!isDefault(windowSource)) describeString(windowSource, description);
  if (!isDefault(windowCondition)) describeEnumAsDouble(windowCondition, description);
  if (!isDefault(windowTop)) describeDouble(windowTop, description);
  if (!isDefault(windowBottom)) describeDouble(windowBottom, description);
  if (!isDefault(windowCoupling)) describeEnum(windowCoupling, description);
  QVTNR_RAISE_DESC(status, kStatusNoAnalogTriggerCircuit, &description);
}

template <class C, class W>
nQVMEL200::tAttributeBase* tAnalogTriggerAttributes<C, W>::getChannelSource(i32 type, i32 levelType,
                                                                            tAnalogTriggerSubExpert* circuit,
                                                                            tStatus2& status) {
  if (status.isFatal()) return nullptr;
  tSourceAttribute* s = type == levelType ? &source : (type == kTriggerAnalogWindow ? &windowSource : nullptr);
  // The circuit is checked only after an analog type was found, so a digital trigger on a board
  // without a circuit gets null and no error. Since null has several meanings, only the status
  // tells a caller that something failed.
  if (!s || isMissing(circuit, status)) return nullptr;
  return circuit->isAnalogTriggerTerminal(*s, status) ? nullptr : s;
}

template <class C, class W>
bool tAnalogTriggerAttributes<C, W>::describeSource(i32 type, i32 levelType, tTriggerDescription& description) {
  if (type == levelType) describeString(source, description);
  else if (type == kTriggerAnalogWindow) describeString(windowSource, description);
  else return false;
  return true;
}

template <class C, class W>
bool tAnalogTriggerAttributes<C, W>::describeSlope(i32 type, i32 levelType, tTriggerDescription& description) {
  if (type != levelType) return false;
  describeEnum(condition, description);
  return true;
}

// The window type adds nothing here, because its limits are reported through describeWindowTop and
// describeWindowBottom.
template <class C, class W>
void tAnalogTriggerAttributes<C, W>::describeLevel(i32 type, i32 levelType, tTriggerDescription& description) {
  if (type == levelType) describeDouble(level, description);
}

template <class C, class W>
void tAnalogTriggerAttributes<C, W>::describeHysteresis(i32 type, i32 levelType, tTriggerDescription& description) {
  if (type == levelType) describeDouble(hysteresis, description);
}

template <class C, class W>
void tAnalogTriggerAttributes<C, W>::describeWindowCondition(i32 type, tTriggerDescription& description) {
  if (type == kTriggerAnalogWindow) describeEnum(windowCondition, description);
}

template <class C, class W>
void tAnalogTriggerAttributes<C, W>::describeWindowTop(i32 type, tTriggerDescription& description) {
  if (type == kTriggerAnalogWindow) describeDouble(windowTop, description);
}

template <class C, class W>
void tAnalogTriggerAttributes<C, W>::describeWindowBottom(i32 type, tTriggerDescription& description) {
  if (type == kTriggerAnalogWindow) describeDouble(windowBottom, description);
}

// Both groups have a coupling of their own, so unlike the level this is reported for either analog
// type.
template <class C, class W>
void tAnalogTriggerAttributes<C, W>::describeCoupling(i32 type, i32 levelType, tTriggerDescription& description) {
  if (type == levelType) describeEnum(coupling, description);
  else if (type == kTriggerAnalogWindow) describeEnum(windowCoupling, description);
}

template <class C, class W>
u32 tAnalogTriggerAttributes<C, W>::levelCondition(tStatus2& status) {
  const i32 value = condition.get(status);
  // An edge is claimed as a level condition: the rising slope 10280 becomes 10093 and any other
  // value 10107. The level trigger's value is passed on without translation.
  if constexpr (std::is_same_v<C, tSlope>)
    return static_cast<u32>(value == kSlopeRising ? kActiveLevelAbove : kActiveLevelBelow);
  else
    return static_cast<u32>(value);
}

template <class C, class W>
void tAnalogTriggerAttributes<C, W>::windowClaim(u32& claimed, u32& modifiers, tStatus2& status) {
  const i32 value = windowCondition.get(status);
  if constexpr (std::is_same_v<W, tWindowTriggerCondition1>) {
    // Both conditions of the edge window claim the inside; leaving it inverts the route.
    claimed = static_cast<u32>(kWindowInside);
    modifiers = value == kWindowEntering ? kSignalUnchanged : kSignalInverted;
  } else {
    // Outside (10251) is claimed as inside with an inverted route; any other value is claimed as
    // it stands and the route stays unchanged.
    claimed = static_cast<u32>(value == kWindowOutside ? kWindowInside : value);
    modifiers = value == kWindowOutside ? kSignalInverted : kSignalUnchanged;
  }
}

template <class C, class W>
void tAnalogTriggerAttributes<C, W>::claim(tTriggerExpert& trigger, i32 levelType, i32 digitalType,
                                           nQVMEL200::tAttribute<tRouteName>& digitalSource,
                                           tAnalogTriggerSubExpert* circuit, tAnalogTriggerChannelContext* context,
                                           const tRouteName& destination, tStatus2& status) {
  const i32 inputType = trigger.getType(status);
  if (inputType == levelType || inputType == kTriggerAnalogWindow) {
    // The status is tested first so that a failed type read does not also raise a missing circuit.
    // Past this line the circuit is non-null, which the claims below depend on.
    if (status.isFatal() || isMissing(circuit, status)) return;
    // claimSource receives the address of the local context pointer and can replace it; the
    // caller's own pointer is not affected. The comparison claims below are skipped while it is
    // null.
    if (inputType == levelType)
      circuit->claimSource(source, coupling, &trigger, &context, status);
    else
      circuit->claimSource(windowSource, windowCoupling, &trigger, &context, status);
  } else if (inputType == digitalType) {
    // A missing circuit or chip is no error for a digital trigger, which only has its source
    // checked here. Its route is not made in this method.
    if (status.isNotFatal() && circuit && circuit->getChip())
      circuit->getChip()->checkDigitalSource(digitalSource.get(status), &trigger, status);
    return;
  } else {
    return;
  }

  // Only the two analog types get this far. The type is read anew, and the last branch leaves
  // without a route if this read gives anything else.
  const i32 comparisonType = trigger.getType(status);
  u32 modifiers = kSignalUnchanged;
  if (comparisonType == levelType) {
    const u32 claimed = levelCondition(status);
    if (context) circuit->claimLevel(claimed, level, hysteresis, *context, &trigger, status);
  } else if (comparisonType == kTriggerAnalogWindow) {
    u32 claimed = 0;
    windowClaim(claimed, modifiers, status);
    if (context) circuit->claimWindow(claimed, windowTop, windowBottom, *context, &trigger, status);
  } else {
    return;
  }
  // The claims above do not return on failure. terminalName gives null under an error, and that is
  // what keeps a failed claim from being routed.
  if (const tRouteName* event = terminalName(eTerminalName::kAnalogComparisonEvent, status))
    trigger.getInputRoute()->routeToDestination(*event, destination, modifiers, status);
}

// The member templates are defined in this source file, so other files can link only against the
// pairs instantiated here. A new pair of enums needs its own line, and levelCondition and
// windowClaim would treat it like the level trigger unless extended.
template struct tAnalogTriggerAttributes<tSlope, tWindowTriggerCondition1>;
template struct tAnalogTriggerAttributes<tActiveLevel, tWindowTriggerCondition2>;
}  // namespace nQVTNX100
