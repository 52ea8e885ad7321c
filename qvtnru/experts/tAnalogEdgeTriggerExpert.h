#pragma once
// The digital edge trigger with two analog modes: the analog edge (10099), claimed on the circuit
// as a level condition (10093 for the rising slope 10280, else 10107), and the analog window (10103),
// claimed as the inside of the window for both window conditions (leaving the window, 10208, only
// inverts the route). The start and reference triggers derive from it.
#include "qvtnru/experts/tAnalogTriggerExpert.h"

namespace nQVTNX100 {
// The trigger types the start and reference triggers accept in their verify pass.
inline constexpr i32 kEdgeTriggerTypes[] = {kTriggerAnalogEdge, kTriggerAnalogLevel, kTriggerAnalogWindow,
                                            kTriggerDigitalEdge, kTriggerNone};

class tAnalogEdgeTriggerExpert : public tAnalogEdgeTriggerBase {
 public:
  // The IDs in the order of the digital edge trigger's and then of the analog attributes.
  tAnalogEdgeTriggerExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                           const nQVORB100::tGUID* device, const iRouteSpecifierStrategyParamBlock* paramBlock,
                           u32 analogTriggerAvailable, u32 typeID, u32 exportID, u32 digitalSourceID, u32 edgeID,
                           u32 sourceID, u32 slopeID, u32 levelID, u32 hysteresisID, u32 couplingID,
                           u32 windowSourceID, u32 windowConditionID, u32 windowTopID, u32 windowBottomID,
                           u32 windowCouplingID, nQVMDBG100::tStatus2& status)
      : tAnalogEdgeTriggerBase(owner, utilities, device, paramBlock, analogTriggerAvailable,
                               {typeID, exportID, digitalSourceID, edgeID},
                               {sourceID, slopeID, levelID, hysteresisID, couplingID, windowSourceID,
                                windowConditionID, windowTopID, windowBottomID, windowCouplingID},
                               status) {}
  ~tAnalogEdgeTriggerExpert() override = default;
};
}  // namespace nQVTNX100
