/*
 * Sets up a digital edge trigger in two stages: its own input route first, then the base trigger's
 * configuration. The route is configured only while the type is kTriggerDigitalEdge; other types
 * go straight to the base.
 */
#include "qvtnru/experts/tEdgeTriggerExpert.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

// The base and the route share one status, so after a base failure the route's constructor
// attaches no attributes. The final 0 disallows the onboard clock, so an empty source is not
// replaced by the default.
tEdgeTriggerExpert::tEdgeTriggerExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                                       const nQVORB100::tGUID* device,
                                       const iRouteSpecifierStrategyParamBlock* paramBlock, u32 typeAttributeID,
                                       u32 exportAttributeID, u32 sourceAttributeID, u32 edgeAttributeID,
                                       tStatus2& status)
    : tTriggerExpert(owner, utilities, device, paramBlock, typeAttributeID, exportAttributeID, status),
      edgeRoute_(owner, utilities, device, sourceAttributeID, edgeAttributeID, paramBlock, status, 0) {}

void tEdgeTriggerExpert::setSourceDescription(tTriggerDescription& description) {
  describeDigitalSource(kTriggerDigitalEdge, edgeRoute_, description);
}

void tEdgeTriggerExpert::setSlopeDescription(tTriggerDescription& description) {
  describeDigitalValue(kTriggerDigitalEdge, edgeRoute_.getEdgeAttribute(), description);
}

void tEdgeTriggerExpert::configure(tSampleTimingTypeAttribute& sampleTimingType, const tRouteName& defaultSource,
                                   const void* unused, const tRouteName& destination, const tRouteName& exportSource,
                                   tStatus2& status) {
  if (!checkStrings(defaultSource, destination, exportSource, status)) return;
  if (getType(status) == kTriggerDigitalEdge) {
    // Leaving here skips the base configuration too, so a digital trigger without a source is not
    // half configured.
    if (!hasDigitalSource(edgeRoute_, status)) return;
    edgeRoute_.configureWithEdge(destination, status);
  }
  // Reached for every type. An error from the edge route is not tested here but travels on in
  // status.
  tTriggerExpert::configure(sampleTimingType, defaultSource, unused, destination, exportSource, status);
}
}  // namespace nQVTNX100
