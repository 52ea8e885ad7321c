/*
 * Sets up a level trigger whose routing is done by the base class, while its export side is
 * answered by a member route with empty operations. The constructor passes the same owner,
 * utilities, device and parameter block to the base and to that route. configure checks the
 * trigger type, prepares the terminal names and hands them to the base class.
 */
#include "qvtnru/experts/tPauseTriggerExpert.h"

#include "qvtnru/experts/kTerminalNames.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

tPauseTriggerExpert::tNullOutputRouteExpert::tNullOutputRouteExpert(
    nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities, const nQVORB100::tGUID* device,
    const iRouteSpecifierStrategyParamBlock* paramBlock, tStatus2& status) {
  tOutputRouteExpert::initialize(owner, utilities, device, tLevelTriggerExpert::kExportAttributeID, paramBlock,
                                 status);
}

tPauseTriggerExpert::tPauseTriggerExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                                         const nQVORB100::tGUID* device,
                                         const iRouteSpecifierStrategyParamBlock* paramBlock,
                                         u32 analogTriggerAvailable, tStatus2& status)
    : tAnalogLevelTriggerExpert(owner, utilities, device, paramBlock, analogTriggerAvailable, 0, 0, 0, 0, 0, 0, 0, 0,
                                0, 0, 0, 0, 0, 0, status),
      nullRoute_(owner, utilities, device, paramBlock, status) {}

void tPauseTriggerExpert::configure(tSampleTimingTypeAttribute& sampleTimingType, tAnalogTriggerSubExpert* circuit,
                                    const void*, const tRouteName& destination, const tRouteName& exportSource,
                                    tStatus2& status, tAnalogTriggerChannelContext* channelContext) {
  if (!acceptsType(kLevelTriggerTypes, status)) return;
  // The base class gets these local copies, not references to the caller's strings.
  const tRouteName localExport(exportSource);
  const tRouteName localDestination(destination);
  const tRouteName high = copyTerminalName(eTerminalName::kHigh, status);
  // A fatal status, for instance from copying the name, stops here before the base class is asked
  // to route. Mind the argument order: channelContext is last in this signature but third in the
  // base's.
  if (status.isNotFatal())
    tAnalogLevelTriggerExpert::configure(sampleTimingType, circuit, channelContext, high, localDestination,
                                         localExport, status);
}
}  // namespace nQVTNX100
