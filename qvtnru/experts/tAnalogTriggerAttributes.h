#pragma once
// The ten analog attributes of an analog edge or level trigger, in their order: source, slope or
// active level, level, hysteresis, coupling (the level mode), then window source, window condition,
// window top, window bottom, window coupling (the window mode); and whether the board has an
// analog-trigger circuit. The triggers' shared steps over them: the look-up, the exports, the
// availability check (-200214), the descriptions of the active mode, the claims on the circuit.
#include <array>

#include "framework/mel/tAttributeEnum.h"
#include "framework/mel/tAttributeObservable.h"
#include "framework/mel/triggerAttributeValues.h"
#include "qvtnru/experts/iTriggerAttributeDescriptionSetter.h"
#include "qvtnru/experts/tAnalogTriggerSubExpert.h"
#include "qvtnru/experts/tTriggerExpert.h"

namespace nQVTNX100 {
inline constexpr i32 kStatusNoAnalogTriggerCircuit = -200214;

// tConditionEnum is tSlope (edge trigger) or tActiveLevel (level trigger); tWindowConditionEnum is
// tWindowTriggerCondition1 or tWindowTriggerCondition2.
template <class tConditionEnum, class tWindowConditionEnum>
struct tAnalogTriggerAttributes {
  static constexpr u32 kCount = 10;
  using tSourceAttribute = tAnalogTriggerSubExpert::tSourceAttribute;
  using tLevelAttribute = tAnalogTriggerSubExpert::tLevelAttribute;
  using tCouplingAttribute = tAnalogTriggerSubExpert::tCouplingAttribute;

  // The IDs in table order; state 3, zero or empty values; -50352 for a source whose storage failed.
  tAnalogTriggerAttributes(const u32 (&ids)[kCount], u32 analogTriggerAvailable, nQVMDBG100::tStatus2& status);

  // Each attribute in table order, as long as the status holds no error, belongs to the owner.
  void own(nQVORB100::tObject* owner, nQVMDBG100::tStatus2& status);
  // The first in table order with that ID, or null.
  nQVMEL200::tAttributeBase* find(i32 id);
  // Each attribute's user-desired value in table order, whatever the status holds.
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status);
  // Without a circuit: -200214 naming every attribute that is not in its default state.
  void checkAvailability(nQVMDBG100::tStatus2& status);

  // The source attribute of the analog type: `levelType` gives the source, the window the window
  // source, any other type null; a source that names an analog-trigger terminal also gives null.
  nQVMEL200::tAttributeBase* getChannelSource(i32 type, i32 levelType, tAnalogTriggerSubExpert* circuit,
                                              nQVMDBG100::tStatus2& status);

  // The descriptions of the active analog mode; false when `type` is no analog type of these
  // attributes (source and slope then come from the digital trigger).
  bool describeSource(i32 type, i32 levelType, tTriggerDescription& description);
  bool describeSlope(i32 type, i32 levelType, tTriggerDescription& description);
  void describeLevel(i32 type, i32 levelType, tTriggerDescription& description);
  void describeHysteresis(i32 type, i32 levelType, tTriggerDescription& description);
  void describeWindowCondition(i32 type, tTriggerDescription& description);
  void describeWindowTop(i32 type, tTriggerDescription& description);
  void describeWindowBottom(i32 type, tTriggerDescription& description);
  void describeCoupling(i32 type, i32 levelType, tTriggerDescription& description);

  // The analog steps of the trigger's configure: the input claim (for the digital type the chip
  // checks the digital source), then the comparison claim and the route of "AnalogComparisonEvent"
  // through the trigger's input route to `destination`. -50004 without a circuit for an analog type.
  void claim(tTriggerExpert& trigger, i32 levelType, i32 digitalType, nQVMEL200::tAttribute<tRouteName>& digitalSource,
             tAnalogTriggerSubExpert* circuit, tAnalogTriggerChannelContext* context, const tRouteName& destination,
             nQVMDBG100::tStatus2& status);

  tSourceAttribute source;
  nQVMEL200::tAttributeEnum<tConditionEnum> condition;
  tLevelAttribute level;
  tLevelAttribute hysteresis;
  tCouplingAttribute coupling;
  tSourceAttribute windowSource;
  nQVMEL200::tAttributeEnum<tWindowConditionEnum> windowCondition;
  tLevelAttribute windowTop;
  tLevelAttribute windowBottom;
  tCouplingAttribute windowCoupling;
  u32 analogTriggerAvailable;

 private:
  std::array<nQVMEL200::tAttributeBase*, kCount> all() {
    return {&source, &condition, &level, &hysteresis, &coupling, &windowSource, &windowCondition, &windowTop,
            &windowBottom, &windowCoupling};
  }
  // The condition of the level claim, and the condition and route modifiers of the window claim.
  u32 levelCondition(nQVMDBG100::tStatus2& status);
  void windowClaim(u32& claimed, u32& modifiers, nQVMDBG100::tStatus2& status);
};

using tAnalogEdgeAttributes = tAnalogTriggerAttributes<nQVTVXA100::tSlope, nQVTVXA100::tWindowTriggerCondition1>;
using tAnalogLevelAttributes =
    tAnalogTriggerAttributes<nQVTVXA100::tActiveLevel, nQVTVXA100::tWindowTriggerCondition2>;
}  // namespace nQVTNX100
