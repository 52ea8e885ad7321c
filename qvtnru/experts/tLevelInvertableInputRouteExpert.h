#pragma once
// The input route of the pause trigger: source attribute 4985, the onboard clock not allowed, and
// an active-level attribute 4992. The route's input is natively inverted, so every modifier word it
// is given is turned round (2 becomes 0, every other word 2).
#include "framework/mel/signalAttributeValues.h"
#include "framework/mel/tAttributeEnum.h"
#include "qvtnru/experts/tInputRouteExpert.h"

namespace nQVTNX100 {
class tLevelInvertableInputRouteExpert : public tInputRouteExpert {
 public:
  static constexpr u32 kSourceAttributeID = 4985;
  static constexpr u32 kLevelAttributeID = 4992;

  tLevelInvertableInputRouteExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                                   const nQVORB100::tGUID* device, const iRouteSpecifierStrategyParamBlock* paramBlock,
                                   nQVMDBG100::tStatus2& status);
  ~tLevelInvertableInputRouteExpert() override = default;

  nQVMEL200::tAttributeBase* getAttribute(i32 id, nQVMDBG100::tStatus2& status) override;
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  void routeToDestination(const tRouteName& source, const tRouteName& destination, u32 modifiers,
                          nQVMDBG100::tStatus2& status) override;
  void configure(const tRouteName& destination, u32 modifiers, nQVMDBG100::tStatus2& status) override;
  // The input route's configure with the level's modifier: 10214 passes 0, every other level 2.
  virtual void configureWithLevel(const tRouteName& destination, nQVMDBG100::tStatus2& status);

  nQVMEL200::tAttributeEnum<nQVTVXA100::tLevel>& getLevelAttribute() { return level_; }

 protected:
  u32 nativeModifier(u32 modifiers) const;

  nQVMEL200::tAttributeEnum<nQVTVXA100::tLevel> level_;
  u32 nativeInversion_ = 1;
};
}  // namespace nQVTNX100
