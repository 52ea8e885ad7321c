/*
 * Adds a start delay to the analog edge trigger. configure is the entry point: the base class
 * routes the trigger, checkConflict rejects a delay that another attribute rules out, and
 * settleDelay turns the delay into timebase ticks, holds it within the given limits and writes
 * back what those ticks amount to. delay_ and delayUnits_ are the shared state; the units decide
 * how the number in delay_ is read, so the conversions fetch both.
 */
#include "qvtnru/experts/tStartTriggerExpert.h"

#include <cmath>

#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/support/reportItems.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;
using nQVTNR100::f64k;
using namespace nQVTNR100::nQVMORWEN_1_0;

// Cutting to a multiple of 1e-8 before rounding up keeps floating-point noise from costing a whole
// tick: 2.000000005 is cut to 2.0 and stays 2, while 2.5 becomes 3.
u32 roundDelayTicks(f64 ticks) {
  const f64 t = std::ceil(std::floor(ticks / 1e-8) * 1e-8);
  // Both bounds are tested before the cast, because converting a double outside the u32 range is
  // undefined in C++.
  if (t > 4294967295.0) return 4294967295u;
  if (!(t >= 0.0)) return 0;  // below 0, or NaN
  return static_cast<u32>(t);
}

tStartTriggerExpert::tStartTriggerExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                                         const nQVORB100::tGUID* device,
                                         const iRouteSpecifierStrategyParamBlock* paramBlock,
                                         u32 analogTriggerAvailable, tStatus2& status)
    : tAnalogEdgeTriggerExpert(owner, utilities, device, paramBlock, analogTriggerAvailable, 5011, 1412, 5127, 5124,
                               5016, 5015, 5014, 5013, 8755, 5120, 5121, 5123, 5122, 8756, status),
      delay_(kDelayID),
      delayUnits_(kDelayUnitsID) {
  if (status.isFatal()) return;
  own(delay_, owner);
  own(delayUnits_, owner);
}

nQVMEL200::tAttributeBase* tStartTriggerExpert::getAttribute(i32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (static_cast<u32>(id) == kDelayID) return &delay_;
  if (static_cast<u32>(id) == kDelayUnitsID) return &delayUnits_;
  return tAnalogEdgeTriggerExpert::getAttribute(id, status);
}

void tStartTriggerExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  tAnalogEdgeTriggerExpert::exportUserDesiredValues(writer, status);
  delay_.exportUserDesiredValue(writer, status);
  delayUnits_.exportUserDesiredValue(writer, status);
}

f64k& tStartTriggerExpert::getDelayRate(f64k& out, const f64k& sampleRate, tStatus2& status) {
  // Cleared first, so a delay in ticks, an unset sample rate or a fatal status leaves the result
  // unset. At 1000 Hz a delay of 4 sample periods gives 250 Hz; a delay of 0.5 seconds gives 2 Hz.
  out = f64k{};
  const i32 units = delayUnits_.get(status);
  if (units == kDelayInSamplePeriods) {
    if (!sampleRate.known) return out;
    const f64 rate = sampleRate.get(status);
    if (status.isNotFatal()) out = f64k{rate / delay_.get(status), 1};
  } else if (units == kDelayInSeconds) {
    if (status.isNotFatal()) out = f64k{1.0 / delay_.get(status), 1};
  }
  return out;
}

bool tStartTriggerExpert::checkConflict(nQVMEL200::tAttribute<nQVMEL200::tWideString>* conflictAttribute,
                                        tStatus2& status) {
  // True tells configure to carry on. Without a conflicting attribute, or with both delay
  // attributes still at their defaults, there is nothing to reject.
  if (!conflictAttribute || status.isFatal()) return true;
  const bool delaySet = delay_.getState() != nQVMEL200::kStateDefault;
  const bool unitsSet = delayUnits_.getState() != nQVMEL200::kStateDefault;
  if (!delaySet && !unitsSet) return true;
  tTriggerDescription description;
  // The conflicting attribute is read under a scratch status, so trouble in reading it cannot take
  // the place of the conflict error raised below.
  tStatus2 scratch;
  const nQVMEL200::tWideString& value = conflictAttribute->get(scratch);
  description.addPropertyStringValue(conflictAttribute->getID(scratch), value);
  if (delaySet) description.addPropertyDoubleValue(kDelayID, delay_.getCurrentValue());
  if (unitsSet) description.addPropertyEnumValue(kDelayUnitsID, delayUnits_.getCurrentValue());
  QVTNR_RAISE_DESC(status, kStatusDelayWithConflict, &description);
  return false;
}

void tStartTriggerExpert::settleDelay(const f64k& sampleRate, const f64k& delayTimebaseRate, u32 minimumDelayTicks,
                                      u32 maximumDelayTicks, u32& delayTicks, tStatus2& status) {
  const i32 units = delayUnits_.get(status);
  const f64 delay = delay_.get(status);
  const f64 lowest = minimumDelayTicks;
  const f64 highest = maximumDelayTicks;
  f64 ticks = 0.0, minimum = 0.0, maximum = 0.0;
  // A delay in ticks needs no rate, so an unknown timebase stops only the other two units.
  // delayTicks then keeps the value the caller passed in.
  if ((units == kDelayInSamplePeriods || units == kDelayInSeconds) && !delayTimebaseRate.known) {
    QVTNR_RAISE(status, kStatusDelayTimebaseUnknown);
    return;
  }
  // The limits are converted into the user's unit for the error reports. At 1000 Hz with a 100 kHz
  // timebase, 3 periods are 300 ticks, and a minimum of 2 ticks is 0.02 periods.
  if (units == kDelayInSamplePeriods) {
    const f64 timebase = delayTimebaseRate.get(status);
    const f64 rate = sampleRate.get(status);
    ticks = delay * timebase / rate;
    minimum = lowest * rate / timebase;
    maximum = highest * rate / timebase;
  } else if (units == kDelayInSeconds) {
    const f64 timebase = delayTimebaseRate.get(status);
    ticks = delay * timebase;
    minimum = lowest / timebase;
    maximum = highest / timebase;
  } else if (units == kDelayInTicks) {
    ticks = delay;
    minimum = lowest;
    maximum = highest;
  }

  // The comparison is made in ticks before rounding. Past a limit the error is raised, yet
  // delayTicks still receives that limit.
  if (lowest > ticks) {
    tTriggerDescription description;
    description.addPropertyDoubleValue(kDelayID, delay);
    description.addDoubleItem(kReportKeyMinimum, minimum);
    QVTNR_RAISE_DESC(status, kStatusDelayBelowMinimum, &description);
    ticks = lowest;
  } else if (ticks > highest) {
    tTriggerDescription description;
    description.addPropertyDoubleValue(kDelayID, delay);
    description.addDoubleItem(kReportKeyMaximum, maximum);
    QVTNR_RAISE_DESC(status, kStatusDelayAboveMaximum, &description);
    ticks = highest;
  }
  delayTicks = roundDelayTicks(ticks);

  const i32 backUnits = delayUnits_.get(status);
  f64 granted = 0.0;
  if (backUnits == kDelayInSamplePeriods)
    granted = delayTicks * sampleRate.get(status) / delayTimebaseRate.get(status);
  else if (backUnits == kDelayInTicks)
    granted = delayTicks;
  else if (backUnits == kDelayInSeconds)
    granted = delayTicks / delayTimebaseRate.get(status);
  // Rounding can change the delay: 2.5e-6 seconds at 1 MHz is 2.5 ticks, granted as 3, so the
  // attribute becomes 3e-6. Nothing is written after a fatal error or when the value already
  // matches.
  if (status.isNotFatal() && granted != delay_.getCurrentValue()) delay_.setValue(granted, status);
}

void tStartTriggerExpert::configure(tSampleTimingTypeAttribute& sampleTimingType, tAnalogTriggerSubExpert* circuit,
                                    const f64k& sampleRate, const f64k& delayTimebaseRate,
                                    nQVMEL200::tAttribute<nQVMEL200::tWideString>* conflictAttribute,
                                    u32 minimumDelayTicks, u32 maximumDelayTicks, u32& delayTicks, const void*,
                                    const tRouteName& destination, const tRouteName& exportSource,
                                    tStatus2& status, tAnalogTriggerChannelContext* channelContext) {
  if (!acceptsType(kEdgeTriggerTypes, status)) return;
  const tRouteName localExport(exportSource);
  const tRouteName localDestination(destination);
  const tRouteName software = copyTerminalName(eTerminalName::kSoftware, status);
  if (status.isNotFatal())
    tAnalogEdgeTriggerExpert::configure(sampleTimingType, circuit, channelContext, software, localDestination,
                                        localExport, status);
  // The base class has configured the route by now; a conflict found here ends the call without
  // undoing that and leaves delayTicks untouched.
  if (!checkConflict(conflictAttribute, status)) return;
  settleDelay(sampleRate, delayTimebaseRate, minimumDelayTicks, maximumDelayTicks, delayTicks, status);
}
}  // namespace nQVTNX100
