#pragma once
// The input range of one AI channel: which of the board's front-end intervals the channel uses
// and how many volts one ADC code is worth there. It owns the channel's nine range attributes
// (6110, 6109, 4244, 8901, 8902, 6166, 6165, 5988, 5989) and computes again only when one of them
// lost its verified mark. On boards that allow running changes it is the committal strategy of
// the range limits 6166 and 6165 and tells the digitizer of a new interval.
//
// Embedded in the AI channel expert; every pointer it holds is borrowed.
#include "framework/mel/attributeEnumerations.h"
#include "framework/mel/iAttributeCommittalStrategy.h"
#include "framework/mel/tAttributeEnum.h"
#include "qvtnru/ai/iCommittedAttributeChangeHandler.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/experts/tMFXAttributeMap.h"
#include "qvtnru/experts/tScalingChannelExpert.h"
#include "qvtnru/support/f64k.h"

namespace nQVTNX100 {
// The interval [0 V, 0 V]: no interval selected.
extern const nQVTNR100::tExactInterval kNullInterval;

class tAIIntervalSubExpert : public virtual nQVMEL200::iAttributeCommittalStrategy {
 public:
  tAIIntervalSubExpert();
  ~tAIIntervalSubExpert() override = default;
  tAIIntervalSubExpert(const tAIIntervalSubExpert&) = delete;
  tAIIntervalSubExpert& operator=(const tAIIntervalSubExpert&) = delete;

  // Once, from the channel expert's constructor: keeps the arguments and registers the nine
  // attributes in `map` (6110, 6109, 4244, 8901, 8902, 6166, 6165, 5988, 5989).
  void initialize(tMFXAttributeMap* map, nQVMEL200::iAttributeOwner* owner, const nQVTNR100::tBoardDescriptor* board,
                  iCommittedAttributeChangeHandler* changeHandler,
                  const nQVTVXS100::tCaseInsensitiveBasicString* channelName, u32 deviceFlag,
                  nQVMDBG100::tStatus2& status);

  // The channel's interval, volts per code, offset and valid range (each output may be null),
  // computed from the request of 6166/6165 (or 6110/6109) unless all nine attributes keep their
  // verified marks. channelClass and measurementIndex come from the terminal sub-expert; the
  // bridge and terminal-configuration indexes (0 to 4, 0 to 3 or 5) and the descriptor feed the
  // board's constraint rules; adcBits is the ADC's resolution. `channel` checks the request
  // against the input limits in the channel's units.
  void resolveInterval(const nQVTNR100::tExactInterval** outInterval, f64* outCodeWidth, f64* outCodeOffset,
                       u32 channelClass, tScalingChannelExpert& channel, u32 bridgeConfigurationIndex,
                       const nQVTNR100::tChannelDescriptor& descriptor, u32 measurementIndex, u32 terminalConfigIndex,
                       u32 adcBits, nQVTNR100::f64kRange* outRange, nQVMDBG100::tStatus2& status);
  // The candidate that covers `request` most (ties: the earlier of bipolar-first, widest-first
  // order) into `selected` and its ends into `result`; `limits` narrowed to the widest candidate.
  // None fits: `selected` is kNullInterval, `result` unset, and -200077 when a user's limit lies
  // beyond the widest candidate.
  void selectInterval(nQVTNR100::f64kRange& result, const nQVTNR100::f64kRange& request,
                      const nQVTNR100::tExactInterval*& selected, nQVTNR100::f64kRange& limits,
                      nQVMDBG100::tStatus2& status);
  // The limits a request must keep to, by channel class and the board's optional limit records.
  nQVTNR100::f64kRange getInputLimits(nQVMDBG100::tStatus2& status);
  // The unit code the candidates are compared in (1 volts unless a limit record says otherwise).
  i32 getIntervalUnit(nQVMDBG100::tStatus2& status);
  // Equal current 6110, 6109, 4244, 6166 and 6165 (exact comparison).
  bool hasSameRange(tAIIntervalSubExpert& other, nQVMDBG100::tStatus2& status);

  // A running change of 6165 or 6166: selects the interval of the new request within the front
  // end's limits, updates both limits and tells the digitizer of a new interval unless the device
  // flag is set. kChangeNotApplied exactly when the status ends with an error (refused: -200557,
  // kChangeApplied).
  u32 commit(nQVMEL200::tAttributeBase& attribute, nQVMDBG100::tStatus2& status) override;

  // The excitation sub-expert's outputs: whether and by what the request and the result scale.
  u32& scaleByExcitation() { return scaleByExcitation_; }
  f64& requestFactor() { return requestFactor_; }
  f64& resultFactor() { return resultFactor_; }

  const nQVTNR100::tExactInterval* getSelectedInterval() const { return selectedInterval_; }
  f64 getCodeWidth() const { return codeWidth_; }
  f64 getCodeOffset() const { return codeOffset_; }
  u32 isInverted() const { return inverted_; }

  nQVMEL200::tAttribute<f64>& minimumAttribute() { return minimum_; }
  nQVMEL200::tAttribute<f64>& maximumAttribute() { return maximum_; }
  nQVMEL200::tAttributeEnum<nQVTVXA100::tVoltageUnits>& unitsAttribute() { return units_; }
  nQVMEL200::tAttribute<f64>& lowerInputLimitAttribute() { return lowerInputLimit_; }
  nQVMEL200::tAttribute<f64>& upperInputLimitAttribute() { return upperInputLimit_; }
  nQVMEL200::tAttribute<f64>& lowLimitAttribute() { return lowLimit_; }
  nQVMEL200::tAttribute<f64>& highLimitAttribute() { return highLimit_; }
  nQVMEL200::tAttributeEnum<nQVTVXA100::tResolutionType>& resolutionUnitsAttribute() { return resolutionUnits_; }
  nQVMEL200::tAttribute<f64>& resolutionAttribute() { return resolution_; }

 private:
  bool allMarked() const;
  // Checks the request [low, high] of a running change and applies its interval.
  void applyRangeLimits(f64 low, f64 high, nQVMDBG100::tStatus2& status);

  const nQVTNR100::tBoardDescriptor* board_ = nullptr;
  const nQVTNR100::tAIClass1Limits* class1Limits_ = nullptr;
  tMFXAttributeMap* attributeMap_ = nullptr;
  nQVMEL200::iAttributeOwner* owner_ = nullptr;
  iCommittedAttributeChangeHandler* changeHandler_ = nullptr;
  u32 channelClass_;
  nQVMEL200::tAttribute<f64> minimum_;
  nQVMEL200::tAttribute<f64> maximum_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tVoltageUnits> units_;
  nQVMEL200::tAttribute<f64> lowerInputLimit_;
  nQVMEL200::tAttribute<f64> upperInputLimit_;
  nQVMEL200::tAttribute<f64> lowLimit_;
  nQVMEL200::tAttribute<f64> highLimit_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tResolutionType> resolutionUnits_;
  nQVMEL200::tAttribute<f64> resolution_;
  u32 scaleByExcitation_ = 0;
  f64 requestFactor_ = 0.0;
  f64 resultFactor_ = 0.0;
  u32 inverted_ = 0;
  const nQVTNR100::tExactInterval* selectedInterval_ = nullptr;
  f64 codeOffset_ = 0.0;
  f64 codeWidth_ = 0.0;
  f64 codeCount_ = 0.0;  // codes over the interval, as the last verification counted them
  u32 deviceFlag_ = 0;
  const nQVTVXS100::tCaseInsensitiveBasicString* channelName_ = nullptr;
  u32 bridgeConfigurationIndex_;
  nQVTNR100::tChannelDescriptor descriptor_{};
  u32 measurementIndex_;
  u32 terminalConfigIndex_;
};
}  // namespace nQVTNX100
