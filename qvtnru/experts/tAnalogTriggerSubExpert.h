#pragma once
// The one analog-trigger circuit of a board as a timing expert's triggers share it: a comparator
// fed by an analog-input channel of the task or the board's trigger terminal, with two threshold
// codes. Within a verify pass the triggers claim its settings (resetClaims, then claimSource and
// claimLevel or claimWindow per analog trigger); commit turns the claims into the circuit's settings
// record, keeps that registered with the task's primitive-settings manager (withdrawn by a pass
// without claims) and resets the claims. The chip-specific part is a chip sub-expert created by the
// class name in the board's analog-trigger record. Every operation takes the status last and does
// nothing when it already holds an error, unless its comment says otherwise.
#include "framework/mel/tAttributeEnum.h"
#include "framework/mel/tAttributeObservable.h"
#include "framework/mel/triggerAttributeValues.h"
#include "framework/orb/tGUID.h"
#include "framework/routing/iPrimitiveSettingsManager.h"
#include "framework/routing/iTerminalUtilities.h"
#include "framework/store/tPrdRef.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/experts/iAnalogTriggerCalibrationDataRetriever.h"
#include "qvtnru/experts/iChipAnalogTriggerSubExpert.h"
#include "qvtnru/experts/tAnalogTriggerChannelContext.h"
#include "qvtnru/experts/tClaimedSetting.h"
#include "qvtnru/experts/tSettingsManager.h"
#include "qvtnru/runtime/tAnalogTriggerSettings.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNX100 {
inline constexpr i32 kStatusNotATriggerTerminal = -200265;
inline constexpr i32 kStatusWindowBottomNotBelowTop = -200082;
inline constexpr i32 kStatusTriggerLevelOutOfRange = -200077;

// Claimed kinds of trigger.
inline constexpr u32 kClaimNone = 0;
inline constexpr u32 kClaimLevel = 1;
inline constexpr u32 kClaimWindow = 2;
// Source codes of the settings record.
inline constexpr u32 kSourceChannel = 1;
// Trigger modes of the settings record.
inline constexpr i32 kModeBelowNoHysteresis = 0;
inline constexpr i32 kModeAboveNoHysteresis = 1;
inline constexpr i32 kModeWindow = 2;
inline constexpr i32 kModeAboveWithHysteresis = 3;
inline constexpr i32 kModeBelowWithHysteresis = 4;
// Actions of the circuit's control operations.
inline constexpr u32 kAnalogTriggerArm = 1;
inline constexpr u32 kAnalogTriggerDisarm = 4;

// On the platform allocator (newPlatformObject, or new giving null when memory runs out).
class tAnalogTriggerSubExpert : public nQVTNR100::tPlatformObject {
 public:
  using tName = nQVTVXS100::tCaseInsensitiveBasicString;
  using tSourceAttribute = nQVMEL200::tAttributeObservable<tName>;
  using tLevelAttribute = nQVMEL200::tAttributeObservable<f64>;
  using tCouplingAttribute = nQVMEL200::tAttributeEnum<nQVTVXA100::tCoupling>;
  using tCollector = nQVMEL200::iItemAdder<nQVMRL100::tControlOperation>;

  // On a board without the circuit nothing is created. Otherwise the chip sub-expert (-89000 when
  // its class gives no object of that interface), then the calibration-data retriever when the board
  // names one, then the settings manager. The device storage is released when construction ends.
  tAnalogTriggerSubExpert(nQVMRU220::iPrimitiveSettingsManager* owner, nPRD::tPrdRef<nPRD::IprdObject> deviceStorage,
                          nQVMRU220::iTerminalUtilities* utilities, nQVORB100::tGUID device,
                          const iRouteSpecifierStrategyParamBlock* paramBlock, const nQVTNR100::tBoardDescriptor* board,
                          nQVMDBG100::tStatus2& status);
  // Deletes chip and retriever through their classes; registered settings are not withdrawn.
  ~tAnalogTriggerSubExpert();
  tAnalogTriggerSubExpert(const tAnalogTriggerSubExpert&) = delete;
  tAnalogTriggerSubExpert& operator=(const tAnalogTriggerSubExpert&) = delete;

  // 1 when the source's value names one of the board's analog-trigger terminals. Runs whatever the
  // status holds.
  u32 isAnalogTriggerTerminal(nQVMEL200::tAttribute<tName>& source, nQVMDBG100::tStatus2& status);
  // `context` points to the channel's context, or to null for a source that is no channel of the
  // task; then it is set to the circuit's terminal context.
  void claimSource(tSourceAttribute& source, tCouplingAttribute& coupling, iTriggerAttributeDescriptionSetter* trigger,
                   tAnalogTriggerChannelContext** context, nQVMDBG100::tStatus2& status);
  void claimLevel(u32 condition, tLevelAttribute& level, tLevelAttribute& hysteresis,
                  const tAnalogTriggerChannelContext& context, iTriggerAttributeDescriptionSetter* trigger,
                  nQVMDBG100::tStatus2& status);
  void claimWindow(u32 condition, tLevelAttribute& top, tLevelAttribute& bottom,
                   const tAnalogTriggerChannelContext& context, iTriggerAttributeDescriptionSetter* trigger,
                   nQVMDBG100::tStatus2& status);
  // Every claim back to its default and unowned, then the chip's.
  void resetClaims(nQVMDBG100::tStatus2& status);

  // Once per verify pass, after the claims.
  void commit(nQVMDBG100::tStatus2& status);
  // The chip's operations, then {ID, 1}; on the uncommit side {ID, 4}, then the chip's. Only while
  // the settings are registered.
  void addCommitControlOperations(tCollector& collector, nQVMDBG100::tStatus2& status);
  void addUncommitControlOperations(tCollector& collector, nQVMDBG100::tStatus2& status);

  // The levels (volts) a source of that input range allows.
  nQVTNR100::f64kRange getAllowedLevelRange(const nQVTNR100::f64kRange& sourceRange, nQVMDBG100::tStatus2& status);
  // The threshold code of `level` (an integer in [0, 65535]) and the level it achieves.
  f64 levelToCode(f64 level, const nQVTNR100::f64kRange& voltageRange, const nQVTNR100::f64kRange& codeRange,
                  const tAnalogTriggerChannelContext& context, u32 highThreshold, f64& achieved,
                  nQVMDBG100::tStatus2& status);
  // The calibrated variant: coarse code in the high byte, fine code in the low byte. Without a
  // retriever -50004 and 0.
  f64 levelToCalibratedCode(f64 level, const nQVTNR100::f64kRange& voltageRange,
                            const nQVTNR100::f64kRange& codeRange, const tAnalogTriggerChannelContext& context,
                            u32 highThreshold, f64& achieved, nQVMDBG100::tStatus2& status);

  // What collaborators read.
  const nQVORB100::tGUID& getDevice() const { return device_; }
  u32 isUnavailable() const { return unavailable_; }
  iChipAnalogTriggerSubExpert* getChip() const { return chip_; }
  iAnalogTriggerCalibrationDataRetriever* getRetriever() const { return retriever_; }
  tSettingsManager<nQVTNR100::tAnalogTriggerSettings>& getSettingsManager() { return settings_; }
  const tClaimedSetting<u32>& getTypeClaim() const { return typeClaim_; }
  const tClaimedSetting<tName>& getSourceClaim() const { return sourceClaim_; }
  const tClaimedSetting<u32>& getCouplingClaim() const { return couplingClaim_; }
  const tClaimedSetting<u32>& getConditionClaim() const { return conditionClaim_; }
  const tClaimedSetting<f64>& getLevelCodeClaim() const { return levelCodeClaim_; }
  const tClaimedSetting<f64>& getHysteresisCodeClaim() const { return hysteresisCodeClaim_; }
  const tClaimedSetting<u32>& getWindowConditionClaim() const { return windowConditionClaim_; }
  const tClaimedSetting<f64>& getWindowTopCodeClaim() const { return windowTopCodeClaim_; }
  const tClaimedSetting<f64>& getWindowBottomCodeClaim() const { return windowBottomCodeClaim_; }
  const tClaimedSetting<nQVTNR100::f64kRange>& getRangeClaim() const { return rangeClaim_; }
  u32 getSourceCode() const { return sourceCode_; }
  u32 getChannelSelector() const { return channelSelector_; }
  u32 getACFlag() const { return acFlag_; }
  f64 getAchievedHysteresis() const { return achievedHysteresis_; }
  f64 getCodeStep() const { return codeStep_; }
  const nQVTNR100::f64kRange& getCodeRange() const { return codeRange_; }
  const tAnalogTriggerChannelContext& getTerminalContext() const { return terminalContext_; }

 private:
  const nQVTNR100::tBoardAnalogTriggerDescriptor* record() const;
  void createChip(nQVORB100::tObject* owner, const iRouteSpecifierStrategyParamBlock* paramBlock,
                  nQVMDBG100::tStatus2& status);
  void createRetriever(nPRD::tPrdRef<nPRD::IprdObject>& deviceStorage, nQVMDBG100::tStatus2& status);
  void raiseNotATriggerTerminal(tSourceAttribute& source, nQVMDBG100::tStatus2& status);
  // The level and hysteresis codes of claimLevel; `condition` may turn over.
  void computeLevelCodes(u32& condition, tLevelAttribute& level, tLevelAttribute& hysteresis,
                         const tAnalogTriggerChannelContext& context, f64& levelCode, f64& hysteresisCode,
                         nQVMDBG100::tStatus2& status);
  void computeWindowCodes(u32& condition, tLevelAttribute& top, tLevelAttribute& bottom,
                          const tAnalogTriggerChannelContext& context, f64& topCode, f64& bottomCode,
                          nQVMDBG100::tStatus2& status);
  // The type and range claims, then the condition and the two codes.
  void claimThresholds(u32 type, const tAnalogTriggerChannelContext& context, tClaimedSetting<u32>& conditionClaim,
                       u32 condition, tClaimedSetting<f64>& firstClaim, f64 first, tClaimedSetting<f64>& secondClaim,
                       f64 second, iTriggerAttributeDescriptionSetter* trigger, nQVMDBG100::tStatus2& status);
  // The allowed range in scaled units, in order, and the inversion the scaler reports.
  void scaledBounds(f64 amin, f64 amax, const tAnalogTriggerChannelContext& context, f64& smin, f64& smax,
                    u32& flag) const;
  // -200077 for `attribute` (its value `value`) outside [minimum, maximum] in scaled units; the
  // status is cleared first.
  void reportOutOfRange(tLevelAttribute& attribute, f64 value, f64 minimum, f64 maximum, f64 amin, f64 amax,
                        u32 inverted, const tAnalogTriggerChannelContext& context, nQVMDBG100::tStatus2& status);
  void reportLevelOutOfRange(tLevelAttribute& level, f64 amin, f64 amax, const tAnalogTriggerChannelContext& context,
                             nQVMDBG100::tStatus2& status);
  void reportHysteresisOutOfRange(u32 condition, tLevelAttribute& level, tLevelAttribute& hysteresis, f64 amin,
                                  f64 amax, const tAnalogTriggerChannelContext& context, nQVMDBG100::tStatus2& status);

  nQVORB100::tGUID device_;  // first: the chip sub-expert takes this object as its device
  nQVMRU220::iPrimitiveSettingsManager* owner_;
  const nQVTNR100::tBoardDescriptor* board_;
  u32 unavailable_;
  tSettingsManager<nQVTNR100::tAnalogTriggerSettings> settings_;
  tClaimedSetting<u32> typeClaim_;
  tClaimedSetting<tName> sourceClaim_;
  u32 sourceCode_ = kSourceChannel;
  u32 channelSelector_ = 0;
  tClaimedSetting<u32> couplingClaim_;
  u32 acFlag_ = 0;
  tClaimedSetting<u32> conditionClaim_;
  tClaimedSetting<f64> levelCodeClaim_;
  tClaimedSetting<f64> hysteresisCodeClaim_;
  f64 achievedHysteresis_ = 0.0;
  f64 codeStep_ = 0.0;
  tClaimedSetting<u32> windowConditionClaim_;
  tClaimedSetting<f64> windowTopCodeClaim_;
  tClaimedSetting<f64> windowBottomCodeClaim_;
  tClaimedSetting<nQVTNR100::f64kRange> rangeClaim_;
  nQVTNR100::f64kRange codeRange_;
  nQVMRU220::iTerminalUtilities* utilities_;
  iChipAnalogTriggerSubExpert* chip_ = nullptr;
  tAnalogTriggerChannelContext terminalContext_;
  iAnalogTriggerCalibrationDataRetriever* retriever_ = nullptr;
};
}  // namespace nQVTNX100
