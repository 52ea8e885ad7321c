#pragma once
// The reference trigger of analog input: an analog edge trigger on "ai/ReferenceTrigger" with the
// count of samples before it (5189), allowed only with acquisition type 10178 (-200358).
#include "qvtnru/experts/tAnalogEdgeTriggerExpert.h"

namespace nQVTNX100 {
inline constexpr i32 kStatusReferenceTriggerNeedsFiniteAcquisition = -200358;
inline constexpr i32 kAcquisitionFinite = 10178;

class tReferenceTriggerExpert : public tAnalogEdgeTriggerExpert {
 public:
  static constexpr u32 kCountID = 5189;

  tReferenceTriggerExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                          const nQVORB100::tGUID* device, const iRouteSpecifierStrategyParamBlock* paramBlock,
                          u32 analogTriggerAvailable, nQVMDBG100::tStatus2& status);
  ~tReferenceTriggerExpert() override = default;

  // 5189, then the analog edge trigger's.
  nQVMEL200::tAttributeBase* getAttribute(i32 id, nQVMDBG100::tStatus2& status);
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status);

  // Routes the trigger ("Software" for 10230) to "ai/ReferenceTrigger"; `count` receives 5189's
  // value, or 0 for type 10230.
  void configure(tSampleTimingTypeAttribute& sampleTimingType,
                 nQVMEL200::tAttributeEnum<nQVTVXA100::tAcquisitionType>& acquisitionType,
                 tAnalogTriggerSubExpert* circuit, u64& count, const void*, const void*, const void*,
                 nQVMDBG100::tStatus2& status, tAnalogTriggerChannelContext* channelContext);

  nQVMEL200::tAttribute<u32>& getCountAttribute() { return count_; }

 private:
  nQVMEL200::tAttribute<u32> count_;
};
}  // namespace nQVTNX100
