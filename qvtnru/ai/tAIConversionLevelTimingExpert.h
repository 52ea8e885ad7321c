/*
 * Keeps the AI timing attributes by value, the triggers and routes by pointer, and one
 * timing-controller record inside a settings manager. A verification pass takes the requested
 * rates and counts, hands its intermediate results from step to step through reference parameters,
 * and leaves the outcome in the record and in the caller's own variables. Publishing and the
 * control-operation functions take none of those values as arguments, so they work from the state
 * held here and belong after verification. The getters give other experts direct access to the
 * record and the triggers.
 */
#pragma once
// The AI timing expert of every board: the acquisition and sample timing attributes, the convert
// clock (timebase 4921, divisor 4917, rate 6216, delay 4887 in the unit 4868), the start, reference
// and pause triggers with the analog-trigger circuit they share, the AI clock routes and the AI
// timing-controller record. `verifyTiming` settles the sample clock, the convert clock, the
// triggers and the sample counts into the record; `publishTimingSettings` hands it to the task's
// primitive-settings manager.
//
// A part that `initialize` could not build stays null: look-ups, exports and control-operation
// lists skip it; `verifyTiming`, `getTriggerChannelSourceAttributes` and `startsWithoutTrigger`
// raise -50004 when they need it.
#include <array>

#include "framework/mel/iSupportedSyncStrategies.h"
#include "framework/mel/tAttributeEnum.h"
#include "framework/mel/timingAttributeValues.h"
#include "framework/mel/triggerAttributeValues.h"
#include "qvtnru/ai/tAITimingExpert.h"
#include "qvtnru/experts/tInvertableOutputRouteExpert.h"
#include "qvtnru/experts/tSettingsManager.h"
#include "qvtnru/runtime/tAITimingControllerSettings.h"
#include "qvtnru/support/f64k.h"

namespace nQVTNX100 {
// Only pointers to these four types appear below, so the names suffice here. Code that calls into
// a trigger or deletes one needs that trigger's own header.
class tAnalogTriggerSubExpert;
class tStartTriggerExpert;
class tReferenceTriggerExpert;
class tPauseTriggerExpert;

// The sync-strategy interface is a virtual base, so a static_cast cannot lead from it back down to
// this class. `tAIDeviceExpert::getInterface` reaches it with castTo from a tAITimingExpert
// pointer.
class tAIConversionLevelTimingExpert : public tAITimingExpert, public virtual nQVMEL200::iSupportedSyncStrategies {
 public:
  QV_CLASS(nQVTNX100::tAIConversionLevelTimingExpert)
  using tSourceAttribute = nQVMEL200::tAttribute<tRouteName>;

  // These numbers identify attributes and are what `getAttribute` is asked for. Numbers such as
  // 10390 or 12522 in the comments below are values that an attribute can hold, so the two kinds
  // must not be mixed.
  static constexpr u32 kAcquisitionTypeID = 4864;
  static constexpr u32 kSamplesPerChannelID = 4880;
  static constexpr u32 kSampleTimingTypeID = 4935;
  static constexpr u32 kExportActionID = 6251;
  static constexpr u32 kHighestSampleRateID = 8904;
  static constexpr u32 k10592ID = 10592;
  static constexpr u32 kConvertDivisorID = 4917;
  static constexpr u32 kConvertTimebaseID = 4921;
  static constexpr u32 kConvertRateID = 6216;
  static constexpr u32 kDelayUnitsID = 4868;
  static constexpr u32 kConvertDelayID = 4887;
  static constexpr u32 kHighestConvertRateID = 8905;
  static constexpr u32 k8784ID = 8784;
  static constexpr u32 k8783ID = 8783;
  static constexpr u32 kReadTimeoutID = 9556;
  static constexpr u32 k8980ID = 8980;
  static constexpr u32 k8941ID = 8941;
  static constexpr u32 k8942ID = 8942;
  static constexpr u32 kWaitModeID = 8943;

  tAIConversionLevelTimingExpert();
  ~tAIConversionLevelTimingExpert() override;
  // A member-wise copy would leave two experts pointing to the same triggers and routes, so
  // copying is ruled out.
  tAIConversionLevelTimingExpert(const tAIConversionLevelTimingExpert&) = delete;
  tAIConversionLevelTimingExpert& operator=(const tAIConversionLevelTimingExpert&) = delete;

  using tAITimingExpert::initialize;
  // The using-declaration above keeps the base class's other `initialize` overloads callable; this
  // override would hide them otherwise. `tAIDeviceExpert` passes the terminal utilities, GUID and
  // board row that its earlier stages obtained.
  void initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> deviceStorage,
                  nQVMRU220::iTerminalUtilities* utilities, const nQVORB100::tGUID& deviceGUID,
                  const nQVTNR100::tBoardDescriptor* board, nQVMDBG100::tStatus2& status) override;

  // Each trigger's channel source, null when its source is no channel.
  void getTriggerChannelSourceAttributes(nQVMEL200::tAttributeBase** start, nQVMEL200::tAttributeBase** reference,
                                         nQVMEL200::tAttributeBase** pause, nQVMDBG100::tStatus2& status) override;
  void prepareVerification(nQVTNR100::f64k* sampleRate, f64* maxSampleRate, u32* sampleTimingType, u32 channelCount,
                           nQVMDBG100::tStatus2& status) override;
  // The first eight arguments are inputs. Everything from convertDelay to attribute8980 is a
  // non-const reference and may come back changed, so the caller has to continue with the values
  // found there afterwards. triggerChannelInfo is untyped, so the compiler cannot catch a pointer
  // to the wrong structure.
  void verifyTiming(u32 alternateConvertLimit, u32 channelCount, u32 scanningMode, f64 accessoryMinPeriod,
                    f64 trackHoldTime, f64 trackHoldDelay, const void* triggerChannelInfo, u32 scanRepeatCount,
                    nQVTNR100::f64k& convertDelay, nQVTNR100::f64k& convertRate, u32& sampleTimingType,
                    nQVTNR100::f64k& sampleRate, f64& maxSampleRate, u32& continuousAcquisition, u32& packScans,
                    u64& pretriggerSamples, u64& samplesPerChannel, u32& readKind, u32& attribute8784,
                    u32& code8783, u64& attribute8980, nQVMDBG100::tStatus2& status) override;
  // 0 for on-demand timing (10390), else 1.
  u32 isHardwareTimed(u32 sampleTimingType) override;
  // 1 for sample-clock timing with no start trigger; answers also under an error.
  u32 startsWithoutTrigger(nQVMDBG100::tStatus2& status) override;
  // The record goes out as it stands, so this belongs after a successful `verifyTiming`; called
  // earlier, it would hand over settings that no verification has settled.
  void publishTimingSettings(u32 recordProcess, u32 dmaTransfer, nQVMDBG100::tStatus2& status) override;
  // The four functions get just a collector and a status. Whatever they add can therefore depend
  // on nothing but the state of this expert, which must already match the verified task.
  void addCommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;
  void addStartControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;
  void addStopControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;
  void addUncommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;
  // -200997 for on-demand timing with acquisition type 12522.
  virtual void checkOnDemandConflicts(nQVMDBG100::tStatus2& status);

  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override;
  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override;
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  // Leaves the status untouched and reports nothing, so asking for the strategies succeeds on this
  // class.
  void getSupportedSyncStrategies(nQVMDBG100::tStatus2&) override {}

  // Steps of the verification pass.
  void computeConvertClock(u32 timingMode, u32 alternateConvertLimit, u32 channelCount,
                           const nQVTNR100::f64k& requiredDelay, f64 maxConvertRate, f64 converterRateLimit,
                           nQVTNR100::f64k& sampleRate, u32 scanningMode, u32 packScans,
                           const nQVTNR100::f64k& masterTimebaseRate, const nQVTNR100::f64k& sampleTimebaseRate,
                           nQVTNR100::f64k& convertDelay, nQVTNR100::f64k& convertRate,
                           nQVTNR100::f64k& scanRateLimit, const f64& maxSampleRate,
                           nQVTNR100::f64k& convertTimebaseRate, nQVMDBG100::tStatus2& status);
  // scanRateLimit is read-only here but writable in `computeConvertClock`, so the convert clock
  // has to be settled first. The rates are const as well: this step can reject a sample rate
  // through the status but cannot adjust the caller's value.
  void verifySampleClock(u32 timingMode, f64 maxSampleRate, const nQVTNR100::f64k& scanRateLimit,
                         const nQVTNR100::f64k& sampleRate, u32 scanningMode, tSourceAttribute* sampleClockSource,
                         nQVMDBG100::tStatus2& status);
  // Runs on a sample rate and timebase that are already final, both being const here. The counts,
  // notFinite and referenceKind are the values it can still change for the caller.
  void verifyTriggersAndSampleCounts(u32 timingMode, const void* triggerContext,
                                     const nQVTNR100::f64k& sampleTimebaseRate, const nQVTNR100::f64k& sampleRate,
                                     tSourceAttribute* sampleClockSource, u32& notFinite, u64& pretriggerCount,
                                     u64& samplesPerChannel, u32& referenceKind, nQVMDBG100::tStatus2& status);
  // Both candidates come in by non-const reference and a reference goes out, so the caller should
  // keep both objects alive for as long as it uses the result.
  nQVTNR100::f64k& selectConvertDelay(nQVTNR100::f64k& result, nQVTNR100::f64k& fallback, nQVMDBG100::tStatus2& status);
  // The answer is a pair of pointers to constant u32 entries, so the caller can read them but not
  // alter them. scanRateLimit is writable here and const in `chooseSampleTimebase`, which fixes
  // the order of the two.
  void chooseConvertTimebase(const nQVTNR100::f64k& requiredDelay, f64 maxConvertRate, u32 alternateConvertLimit,
                             u32 n, const nQVTNR100::f64k& sampleRate, u32 scanningMode, u32 packScans,
                             nQVTNR100::f64k& scanRateLimit, const u32** begin, const u32** end,
                             nQVMDBG100::tStatus2& status);
  // Sets sampleTimebaseRate, which `computeConvertClock` takes as const. The signatures thus give
  // the chain: convert timebase candidates, sample timebase, convert clock, sample clock.
  void chooseSampleTimebase(const nQVTNR100::f64k& scanRateLimit, const u32** begin, const u32** end,
                            nQVTNR100::f64k& sampleTimebaseRate, nQVMDBG100::tStatus2& status);
  // The caller supplies code and line, so one report serves several places and still names the
  // spot that found the conflict.
  void reportConvertTimebaseConflict(nQVMDBG100::tStatus2& status, i32 code, u32 line);

  const nQVTNR100::tAITimingControllerSettings& getTimingSettings() const { return timingSettings_.getSettings(); }
  // This overload hands out the live record. Anything written through it changes what
  // `publishTimingSettings` passes on.
  nQVTNR100::tAITimingControllerSettings& getTimingSettings() { return timingSettings_.getSettings(); }
  u32 getRuntimePrimitiveID() const { return timingSettings_.getPrimitiveID(); }
  bool isRegistered() const { return timingSettings_.isRegistered(); }
  u32 getNoAccessoryPeriod() const { return noAccessoryPeriod_; }
  // These four getters have no status to report through. A null answer means that part was not
  // built, so callers must test the pointer before using it.
  tAnalogTriggerSubExpert* getAnalogTriggerCircuit() const { return analogTrigger_; }
  tStartTriggerExpert* getStartTrigger() const { return startTrigger_; }
  tReferenceTriggerExpert* getReferenceTrigger() const { return referenceTrigger_; }
  tPauseTriggerExpert* getPauseTrigger() const { return pauseTrigger_; }

 private:
  // The 19 own attributes in declaration order.
  std::array<nQVMEL200::tAttributeBase*, 19> ownAttributes();
  // The six routes in look-up order.
  std::array<tRouteExpert*, 6> routes() const;
  void createTriggers(nQVORB100::tObject* owner, nQVMDBG100::tStatus2& status);
  void createRoutes(nQVORB100::tObject* owner, nQVMDBG100::tStatus2& status);
  void prepareTimingSettings(nQVORB100::tObject* owner, nQVMDBG100::tStatus2& status);
  // The board row's AI-timing initializer; -223747 without the row or its slot.
  void applyCapabilityDefaults(nQVMDBG100::tStatus2& status);
  // Steps of computeConvertClock; false where the operation ends.
  bool settleConvertDelay(const nQVTNR100::f64k& requiredDelay, const nQVTNR100::f64k& tb, u32& ticks,
                          nQVMDBG100::tStatus2& status);
  // ticks comes by value here and by reference in `settleConvertDelay`, so the delay is settled
  // first and the divisor has to fit it. Both must be given the same timebase rate tb, or ticks
  // and divisor would count different periods.
  bool settleConvertDivisor(u32 alternateConvertLimit, u32 n, f64 maxConvertRate, const nQVTNR100::f64k& sampleRate,
                            u32 scanningMode, u32 packScans, const nQVTNR100::f64k& tb, u32 ticks, u32& divisor,
                            nQVMDBG100::tStatus2& status);
  void reportExternalConvertClockConflict(nQVMDBG100::tStatus2& status);
  // This check and `checkSampleRate` take their rates by value or const reference. They can only
  // raise a status, never correct a rate.
  void checkConvertRate(u32 n, f64 cr, f64 maxConvertRate, f64 converterRateLimit, const nQVTNR100::f64k& sampleRate,
                        nQVMDBG100::tStatus2& status);
  void checkSampleRate(u32 n, const nQVTNR100::f64k& sampleRate, const nQVTNR100::f64k& convertRate,
                       const nQVTNR100::f64k& convertDelay, const nQVTNR100::f64k& sampleTimebaseRate,
                       const nQVTNR100::f64k& scanRateLimit, u32 scanningMode, f64 converterRateLimit,
                       f64 maxSampleRate, nQVMDBG100::tStatus2& status);
  // The counts are 64 bits wide, so 5000000000 samples per channel arrive intact, where 32 bits
  // would wrap at 4294967296. The delay stays a 32-bit tick count.
  bool checkSampleCounts(u64 pre, u64 spc, u32 delayTicks, nQVMDBG100::tStatus2& status);
  void configureConvertRoutes(nQVMDBG100::tStatus2& status);
  void routeConvertTimebase(const tRouteName& source, nQVMDBG100::tStatus2& status);

  u32 noAccessoryPeriod_ = 0;
  // The null initializers matter: when `initialize` stops early, a part it never reached must read
  // as missing and not as a stray pointer.
  tAnalogTriggerSubExpert* analogTrigger_ = nullptr;
  tSettingsManager<nQVTNR100::tAITimingControllerSettings> timingSettings_;
  tStartTriggerExpert* startTrigger_ = nullptr;
  tReferenceTriggerExpert* referenceTrigger_ = nullptr;
  tPauseTriggerExpert* pauseTrigger_ = nullptr;
  // `ownAttributes` returns a fixed array of 19 in the order of these declarations. An attribute
  // added, removed or moved here needs the same change there, including the array size.
  nQVMEL200::tAttributeEnum<nQVTVXA100::tAcquisitionType> acquisitionType_;
  nQVMEL200::tAttribute<u64> samplesPerChannel_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tSampleTimingType> sampleTimingType_;
  // One of the six route pointers that `routes` gathers; the others are spread between the
  // attributes below. Another route needs a larger array there.
  tRouteExpert* sampleEndRoute_ = nullptr;
  tOutputRouteExpert* sampleOutputRoute_ = nullptr;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tExportAction> exportAction_;
  nQVMEL200::tAttribute<f64> highestSampleRate_;
  nQVMEL200::tAttribute<i32> attribute10592_;
  nQVMEL200::tAttribute<u32> convertDivisor_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tMFXAIConvertTimebaseSource> convertTimebase_;
  tRouteExpert* convertTimebaseRoute_ = nullptr;
  nQVMEL200::tAttribute<f64> convertRate_;
  tEdgeInvertableInputRouteExpert* convertClockRoute_ = nullptr;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tDigitalWidthUnits> delayUnits_;
  // The number means nothing without delayUnits_, so the two have to be read and changed together.
  nQVMEL200::tAttribute<f64> convertDelay_;
  nQVMEL200::tAttribute<f64> highestConvertRate_;
  tInvertableOutputRouteExpert* convertClockExport_ = nullptr;
  tInvertableOutputRouteExpert* holdCompleteExport_ = nullptr;
  nQVMEL200::tAttribute<u32> attribute8784_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tSignal> attribute8783_;
  nQVMEL200::tAttribute<f64> readTimeout_;
  nQVMEL200::tAttribute<u64> attribute8980_;
  nQVMEL200::tAttribute<u32> attribute8941_;
  nQVMEL200::tAttribute<u32> attribute8942_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tWaitMode> waitMode_;
};
}  // namespace nQVTNX100
