#pragma once
// The digital level trigger with two analog modes: the analog level (10101), claimed on the circuit
// with its active level, and the analog window (10103), where the outside of the window (10251) is
// claimed as the inside with an inverted route. Its attributes are fixed: they are the pause
// trigger's.
#include "qvtnru/experts/tAnalogTriggerExpert.h"

namespace nQVTNX100 {
// The trigger types the pause trigger accepts in its verify pass.
inline constexpr i32 kLevelTriggerTypes[] = {kTriggerAnalogEdge, kTriggerAnalogLevel, kTriggerAnalogWindow,
                                             kTriggerDigitalLevel, kTriggerNone};

class tAnalogLevelTriggerExpert : public tAnalogLevelTriggerBase {
 public:
  static constexpr tAnalogIDs kAnalogIDs = {4976, 4977, 4969, 4968, 8758, 4979, 4980, 4982, 4981, 8759};

  // The fourteen IDs are not read.
  tAnalogLevelTriggerExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                            const nQVORB100::tGUID* device, const iRouteSpecifierStrategyParamBlock* paramBlock,
                            u32 analogTriggerAvailable, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32,
                            u32, u32, nQVMDBG100::tStatus2& status)
      : tAnalogLevelTriggerBase(owner, utilities, device, paramBlock, analogTriggerAvailable,
                                {tLevelTriggerExpert::kTypeAttributeID, tLevelTriggerExpert::kExportAttributeID,
                                 tLevelInvertableInputRouteExpert::kSourceAttributeID,
                                 tLevelInvertableInputRouteExpert::kLevelAttributeID},
                                kAnalogIDs, status) {}
  ~tAnalogLevelTriggerExpert() override = default;
};
}  // namespace nQVTNX100
