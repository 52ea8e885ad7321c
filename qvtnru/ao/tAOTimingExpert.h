#pragma once
// The timing expert of an analog-output task: the update-timing attributes, the start and pause
// triggers with the board's analog-trigger circuit, the export route of the update clock (5731)
// and the AO timing settings record. Each commit of the device expert runs configure: the update
// rate is checked and coerced, the timebase divisor chosen, the triggers configured and the record
// added to (or updated in, or withdrawn from) the task's primitive-settings manager. While the
// task uses the AO timing primitive with an internal update clock, an update-rate committal
// strategy on 4932 lets the user change the rate of the running task.
//
// A sub-object that could not be created (allocation failure, missing class) stays null and is
// skipped by every operation; the status keeps the error of its creation.
#include <array>
#include <optional>

#include "framework/mel/attributeEnumerations.h"
#include "framework/mel/iAttributeProvider.h"
#include "framework/mel/tAttributeEnum.h"
#include "framework/store/IprdStorage.h"
#include "framework/store/tPrdRef.h"
#include "qvtnru/experts/tSettingsManager.h"
#include "qvtnru/experts/tTimingExpert.h"
#include "qvtnru/runtime/tAOTimingSettings.h"

namespace nQVTNX100 {
class tStartTriggerExpert;
class tPauseTriggerExpert;
class tAnalogTriggerSubExpert;
class tUpdateRateCommittalStrategy;

class tAOTimingExpert : public virtual tTimingExpert, public virtual nQVMEL200::iAttributeProvider {
 public:
  QV_CLASS(nQVTNX100::tAOTimingExpert)
  static constexpr u32 kUpdateCountID = 4880;
  static constexpr u32 kAcquisitionTypeID = 4864;
  static constexpr u32 kSampleTimingTypeID = 4935;
  static constexpr u32 kMaximumRateID = 8904;
  static constexpr u32 k8608ID = 8608;
  static constexpr u32 k8981ID = 8981;
  static constexpr u32 k8941ID = 8941;
  static constexpr u32 k8942ID = 8942;
  static constexpr u32 kWaitModeID = 8943;
  static constexpr u32 k12540ID = 12540;
  static constexpr u32 kUpdateClockExportID = 5731;

  tAOTimingExpert();
  ~tAOTimingExpert() override;
  tAOTimingExpert(const tAOTimingExpert&) = delete;
  tAOTimingExpert& operator=(const tAOTimingExpert&) = delete;

  using tTimingExpert::initialize;
  // `settingsManager` is the task's primitive-settings manager, owner of every attribute.
  // `deviceStorage` is released before the call returns, also on an incoming error.
  virtual void initialize(nQVORB100::tObject* settingsManager, nPRD::tPrdRef<nPRD::IprdObject> deviceStorage,
                          nQVMRU220::iTerminalUtilities* utilities, const nQVORB100::tGUID& device,
                          const nQVTNR100::tBoardDescriptor* board, nQVMDBG100::tStatus2& status);
  // One commit of the device expert. `bufferSize`: samples of the task's output buffer over all
  // channels, 0 without a buffer. The outputs receive whether the AO timing primitive takes part
  // and the value of 8608, also after an error.
  void configure(u64 bufferSize, u32* outTimingPrimitiveUsed, u32* outAttribute8608, nQVMDBG100::tStatus2& status);

  // The base's, then (while the AO timing primitive takes part) the triggers' routes, the
  // analog-trigger circuit, the update-clock export and the record's commit; uncommit in reverse.
  void addCommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;
  void addUncommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;

  // The update-clock export, the start and pause triggers, the own attributes, then the base's.
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override;
  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override;
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;

  // The board's capability initializers of the AO timing and AO device attributes; -50150 for a
  // board without a row or without the slot.
  static void applyAOTimingRanges(const nQVTNR100::tBoardDescriptor* board, nQVMEL200::iTimingExpert* expert,
                                  nQVMDBG100::tStatus2& status);
  static void applyAODeviceRanges(const nQVTNR100::tBoardDescriptor* board, nQVMEL200::iAttributeProvider* provider,
                                  nQVMDBG100::tStatus2& status);

  const nQVTNR100::tAOTimingSettings& getTimingSettings() const { return timingSettings_.getSettings(); }
  u32 getRuntimePrimitiveID() const { return timingSettings_.getPrimitiveID(); }
  bool isRegistered() const { return timingSettings_.isRegistered(); }
  u32 isTimingPrimitiveUsed() const { return timingPrimitiveUsed_; }
  tStartTriggerExpert* getStartTrigger() const { return startTrigger_; }
  tPauseTriggerExpert* getPauseTrigger() const { return pauseTrigger_; }
  tAnalogTriggerSubExpert* getAnalogTriggerCircuit() const { return analogTrigger_; }
  tOutputRouteExpert* getUpdateClockExportRoute() const { return updateClockExport_; }
  tUpdateRateCommittalStrategy* getUpdateRateStrategy() const { return updateRateStrategy_; }

 private:
  void reportTimingTypeConflict(nQVMDBG100::tStatus2& status);
  void selectTimebaseDivisor(nQVMDBG100::tStatus2& status);
  void checkUpdateRate(nQVMDBG100::tStatus2& status);
  void configureTriggers(nQVMEL200::tAttribute<tRouteName>* sourceAttribute, nQVMDBG100::tStatus2& status);
  // -200262 for a trigger of that type while the timing primitive takes no part.
  void reportTriggerWithoutTimingPrimitive(nQVMEL200::tAttribute<i32>& type, i32 line, nQVMDBG100::tStatus2& status);
  void commitTimingSettings(u64 bufferSize, nQVMDBG100::tStatus2& status);
  void createTriggers(nQVORB100::tObject* settingsManager, const tMRURouteSpecifierStrategyParamBlock* paramBlock,
                      nQVMDBG100::tStatus2& status);
  void prepareTimingSettings(nQVMDBG100::tStatus2& status);
  // The start trigger's delay rate for `sampleRate`; unset without a start trigger.
  nQVTNR100::f64k startTriggerDelayRate(const nQVTNR100::f64k& sampleRate, nQVMDBG100::tStatus2& status);
  // The ten own attributes, in constructor order.
  std::array<nQVMEL200::tAttributeBase*, 10> ownAttributes();
  const nQVTNR100::tBoardAODescriptor* aoRecord() const;

  nPRD::tPrdRef<nPRD::IprdObject> deviceStorage_;
  tSettingsManager<nQVTNR100::tAOTimingSettings> timingSettings_;
  nQVMRU220::iPrimitiveSettingsManager* manager_ = nullptr;
  tStartTriggerExpert* startTrigger_ = nullptr;
  tPauseTriggerExpert* pauseTrigger_ = nullptr;
  nQVMEL200::tAttribute<u64> updateCount_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tAcquisitionType> acquisitionType_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tSampleTimingType> sampleTimingType_;
  nQVMEL200::tAttribute<f64> maximumRate_;
  nQVMEL200::tAttribute<u32> attribute8608_;
  nQVMEL200::tAttribute<u64> attribute8981_;
  nQVMEL200::tAttribute<u32> attribute8941_;
  nQVMEL200::tAttribute<u32> attribute8942_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tWaitMode> waitMode_;
  nQVMEL200::tAttribute<u32> attribute12540_;
  tOutputRouteExpert* updateClockExport_ = nullptr;
  tAnalogTriggerSubExpert* analogTrigger_ = nullptr;
  tUpdateRateCommittalStrategy* updateRateStrategy_ = nullptr;
  u32 timingPrimitiveUsed_ = 0;
  // What configureTriggers settled for the record, written with the other fields.
  struct tTriggerFields {
    bool noStartTrigger = false;
    std::optional<u32> delayTicks;
  } triggerFields_;
};
}  // namespace nQVTNX100
