#pragma once
// A trigger whose digital mode (type 10152) is a level on a terminal: the pause trigger's level
// route (source 4985, level 4992) with type attribute 4966 and export attribute 5653; an empty
// source is -200797.
#include "qvtnru/experts/tLevelInvertableInputRouteExpert.h"
#include "qvtnru/experts/tTriggerExpert.h"

namespace nQVTNX100 {
class tLevelTriggerExpert : public tTriggerExpert {
 public:
  static constexpr u32 kTypeAttributeID = 4966;
  static constexpr u32 kExportAttributeID = 5653;

  // The four IDs are not read: the attributes are fixed.
  tLevelTriggerExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                      const nQVORB100::tGUID* device, const iRouteSpecifierStrategyParamBlock* paramBlock, u32, u32,
                      u32, u32, nQVMDBG100::tStatus2& status);
  ~tLevelTriggerExpert() override = default;

  // Type 10152 only: the source (resolved first), the level.
  void setSourceDescription(tTriggerDescription& description) override;
  void setSlopeDescription(tTriggerDescription& description) override;
  tLevelInvertableInputRouteExpert* getInputRoute() override { return &levelRoute_; }

  void configure(tSampleTimingTypeAttribute& sampleTimingType, const tRouteName& defaultSource, const void* unused,
                 const tRouteName& destination, const tRouteName& exportSource, nQVMDBG100::tStatus2& status);

 protected:
  tLevelInvertableInputRouteExpert levelRoute_;
};
}  // namespace nQVTNX100
