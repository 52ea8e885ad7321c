/*
 * Turns an edge attribute into the modifier word of an input route. Both routing methods read the
 * edge on each call, so a changed edge takes effect the next time one of them runs. Attribute
 * lookups and exports deal with the edge here first and then go on to the base class, which holds
 * the source.
 */
#include "qvtnru/experts/tEdgeInvertableInputRouteExpert.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

tEdgeInvertableInputRouteExpert::tEdgeInvertableInputRouteExpert(
    nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities, const nQVORB100::tGUID* device,
    u32 sourceAttributeID, u32 edgeAttributeID, const iRouteSpecifierStrategyParamBlock* paramBlock, tStatus2& status,
    u32 allowOnboardClock)
    : tInputRouteExpert(owner, utilities, device, sourceAttributeID, paramBlock, status, allowOnboardClock),
      edge_(edgeAttributeID) {
  // The base constructor reports failure only through status. strategy_ is used below, so nothing
  // here may run after an error.
  if (status.isFatal()) return;
  setAttributeOwner(edge_, owner);
  strategy_->attachAttributeToPolarity(static_cast<i32>(edgeAttributeID), status);
}

nQVMEL200::tAttributeBase* tEdgeInvertableInputRouteExpert::getAttribute(i32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (static_cast<u32>(id) == edge_.getID()) return &edge_;
  return tInputRouteExpert::getAttribute(id, status);
}

void tEdgeInvertableInputRouteExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  edge_.exportUserDesiredValue(writer, status);
  tInputRouteExpert::exportUserDesiredValues(writer, status);
}

u32 tEdgeInvertableInputRouteExpert::edgeModifier(tStatus2& status) {
  // A failed read still yields a modifier, so callers must rely on status and not on the returned
  // word.
  return edge_.get(status) == nQVTVXA100::kEdgeFalling ? kSignalInverted : kSignalUnchanged;
}

void tEdgeInvertableInputRouteExpert::configureWithEdge(const tRouteName& destination, tStatus2& status) {
  if (status.isFatal()) return;
  if (destination.failed()) return raiseAt(status, nQVPAL100::kStatusMemoryFull, 627);
  const u32 modifiers = edgeModifier(status);
  // A virtual call: a derived class that overrides configure also changes what happens here.
  configure(destination, modifiers, status);
}

void tEdgeInvertableInputRouteExpert::routeToDestinationWithEdge(const tRouteName& source,
                                                                 const tRouteName& destination, tStatus2& status) {
  if (status.isFatal()) return;
  if (destination.failed()) return raiseAt(status, nQVPAL100::kStatusMemoryFull, 613);
  const u32 modifiers = edgeModifier(status);
  // The qualified name bypasses any override of routeToDestination. resolveSource then works on
  // the source attribute's current value; the source argument is not passed to it.
  tRouteExpert::routeToDestination(source, destination, modifiers, status);
  resolveSource(status);
}
}  // namespace nQVTNX100
