#pragma once
// An input route whose inversion follows an edge attribute: the falling edge (10171) inverts.
#include "framework/mel/signalAttributeValues.h"
#include "framework/mel/tAttributeEnum.h"
#include "qvtnru/experts/tInputRouteExpert.h"

namespace nQVTNX100 {
class tEdgeInvertableInputRouteExpert : public tInputRouteExpert {
 public:
  // The input route, then the edge attribute; with no error it belongs to the owner and the
  // route's polarity follows it.
  tEdgeInvertableInputRouteExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                                  const nQVORB100::tGUID* device, u32 sourceAttributeID, u32 edgeAttributeID,
                                  const iRouteSpecifierStrategyParamBlock* paramBlock, nQVMDBG100::tStatus2& status,
                                  u32 allowOnboardClock);
  ~tEdgeInvertableInputRouteExpert() override = default;

  nQVMEL200::tAttributeBase* getAttribute(i32 id, nQVMDBG100::tStatus2& status) override;
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  // configure with the edge's modifier.
  virtual void configureWithEdge(const tRouteName& destination, nQVMDBG100::tStatus2& status);
  // tRouteExpert's routeToDestination with the edge's modifier, then resolveSource.
  virtual void routeToDestinationWithEdge(const tRouteName& source, const tRouteName& destination,
                                          nQVMDBG100::tStatus2& status);

  nQVMEL200::tAttributeEnum<nQVTVXA100::tEdge>& getEdgeAttribute() { return edge_; }

 protected:
  u32 edgeModifier(nQVMDBG100::tStatus2& status);

  nQVMEL200::tAttributeEnum<nQVTVXA100::tEdge> edge_;
};
}  // namespace nQVTNX100
