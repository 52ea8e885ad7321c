/*
 * Sets up a digital level trigger: the level route is configured first, then the base trigger. For
 * types other than kTriggerDigitalLevel the route is left as it is and only the base runs.
 */
#include "qvtnru/experts/tLevelTriggerExpert.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

// The base is built before the route and both report into one status, so a base error also keeps
// the route from attaching its source and level.
tLevelTriggerExpert::tLevelTriggerExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                                         const nQVORB100::tGUID* device,
                                         const iRouteSpecifierStrategyParamBlock* paramBlock, u32, u32, u32, u32,
                                         tStatus2& status)
    : tTriggerExpert(owner, utilities, device, paramBlock, kTypeAttributeID, kExportAttributeID, status),
      levelRoute_(owner, utilities, device, paramBlock, status) {}

void tLevelTriggerExpert::setSourceDescription(tTriggerDescription& description) {
  describeDigitalSource(kTriggerDigitalLevel, levelRoute_, description);
}

void tLevelTriggerExpert::setSlopeDescription(tTriggerDescription& description) {
  describeDigitalValue(kTriggerDigitalLevel, levelRoute_.getLevelAttribute(), description);
}

void tLevelTriggerExpert::configure(tSampleTimingTypeAttribute& sampleTimingType, const tRouteName& defaultSource,
                                    const void* unused, const tRouteName& destination, const tRouteName& exportSource,
                                    tStatus2& status) {
  // Checked before anything is routed, so a bad string leaves both the route and the base
  // untouched.
  if (!checkStrings(defaultSource, destination, exportSource, status)) return;
  if (getType(status) == kTriggerDigitalLevel) {
    // A missing source ends the whole call, base configuration included.
    if (!hasDigitalSource(levelRoute_, status)) return;
    levelRoute_.configureWithLevel(destination, status);
  }
  // Runs after the route for digital levels as well; a routing error is passed along in status.
  tTriggerExpert::configure(sampleTimingType, defaultSource, unused, destination, exportSource, status);
}
}  // namespace nQVTNX100
