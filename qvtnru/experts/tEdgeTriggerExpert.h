#pragma once
// A trigger whose digital mode (type 10150) is an edge on a terminal: the source is routed to the
// destination, inverted for the falling edge (10171); an empty source is -200797.
#include "qvtnru/experts/tEdgeInvertableInputRouteExpert.h"
#include "qvtnru/experts/tTriggerExpert.h"

namespace nQVTNX100 {
class tEdgeTriggerExpert : public tTriggerExpert {
 public:
  tEdgeTriggerExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                     const nQVORB100::tGUID* device, const iRouteSpecifierStrategyParamBlock* paramBlock,
                     u32 typeAttributeID, u32 exportAttributeID, u32 sourceAttributeID, u32 edgeAttributeID,
                     nQVMDBG100::tStatus2& status);
  ~tEdgeTriggerExpert() override = default;

  // Type 10150 only: the source (resolved first), the edge.
  void setSourceDescription(tTriggerDescription& description) override;
  void setSlopeDescription(tTriggerDescription& description) override;
  tEdgeInvertableInputRouteExpert* getInputRoute() override { return &edgeRoute_; }

  void configure(tSampleTimingTypeAttribute& sampleTimingType, const tRouteName& defaultSource, const void* unused,
                 const tRouteName& destination, const tRouteName& exportSource, nQVMDBG100::tStatus2& status);

 protected:
  tEdgeInvertableInputRouteExpert edgeRoute_;
};
}  // namespace nQVTNX100
