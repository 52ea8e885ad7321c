#pragma once
// What the analog edge and the analog level trigger share over their digital trigger: ten analog
// attributes for an analog level mode (`kLevelType`) and the analog window (10103). In every verify
// pass the trigger claims the timing expert's analog-trigger circuit for its analog mode and routes
// the circuit's output "AnalogComparisonEvent" to its destination; for its digital mode
// (`kDigitalType`) the circuit's chip checks the terminal, then the digital trigger goes on.
#include "qvtnru/experts/tAnalogTriggerAttributes.h"
#include "qvtnru/experts/tEdgeTriggerExpert.h"
#include "qvtnru/experts/tLevelTriggerExpert.h"

namespace nQVTNX100 {
template <class tDigital, class tAttributes, i32 kLevelType, i32 kDigitalType>
class tAnalogTriggerExpert : public tDigital {
 public:
  static constexpr u32 kAnalogAttributeCount = tAttributes::kCount;
  using tAnalogIDs = u32[kAnalogAttributeCount];
  using tDigitalIDs = u32[4];

  // The digital trigger with type, export, digital source and edge or level IDs; the ten analog
  // attributes; with no error, each belongs to the owner.
  tAnalogTriggerExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                       const nQVORB100::tGUID* device, const iRouteSpecifierStrategyParamBlock* paramBlock,
                       u32 analogTriggerAvailable, const tDigitalIDs& digitalIDs, const tAnalogIDs& analogIDs,
                       nQVMDBG100::tStatus2& status);
  ~tAnalogTriggerExpert() override = default;

  void setSourceDescription(tTriggerDescription& description) override;
  void setSlopeDescription(tTriggerDescription& description) override;
  void setLevelDescription(tTriggerDescription& description) override;
  void setHysteresisDescription(tTriggerDescription& description) override;
  void setWindowConditionDescription(tTriggerDescription& description) override;
  void setWindowTopDescription(tTriggerDescription& description) override;
  void setWindowBottomDescription(tTriggerDescription& description) override;
  void setCouplingDescription(tTriggerDescription& description) override;

  // The analog attributes in their order, then type, export route and input route.
  nQVMEL200::tAttributeBase* getAttribute(i32 id, nQVMDBG100::tStatus2& status);
  // Type, the member export route, the input route (only when the status is clean on entry), then
  // the ten analog attributes.
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status);
  // The source of the analog mode when it names a channel rather than an analog-trigger terminal.
  nQVMEL200::tAttributeBase* getChannelSourceAttribute(tAnalogTriggerSubExpert* circuit,
                                                       nQVMDBG100::tStatus2& status);

  // `channelContext` describes an analog-input channel source, or is null; only the circuit's
  // claims read it.
  void configure(tSampleTimingTypeAttribute& sampleTimingType, tAnalogTriggerSubExpert* circuit,
                 tAnalogTriggerChannelContext* channelContext, const tRouteName& defaultSource,
                 const tRouteName& destination, const tRouteName& exportSource, nQVMDBG100::tStatus2& status);

  tAttributes& analogAttributes() { return analog_; }
  u32 isAnalogTriggerAvailable() const { return analog_.analogTriggerAvailable; }

 protected:
  tAttributes analog_;
};

using tAnalogEdgeTriggerBase =
    tAnalogTriggerExpert<tEdgeTriggerExpert, tAnalogEdgeAttributes, kTriggerAnalogEdge, kTriggerDigitalEdge>;
using tAnalogLevelTriggerBase =
    tAnalogTriggerExpert<tLevelTriggerExpert, tAnalogLevelAttributes, kTriggerAnalogLevel, kTriggerDigitalLevel>;
}  // namespace nQVTNX100
