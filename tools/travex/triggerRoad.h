#pragma once
// The analog-input trigger road on the timing road: the start, reference and pause triggers and the
// one analog-trigger circuit they share, as the AI timing expert owns them beside its timing expert:
// built on the timing road's primitive-settings manager, given the board row's AI timing defaults,
// verified in the order of the AI timing expert (timing, then the circuit's claims reset, the start,
// reference and pause triggers configured, the circuit committed), and their commit and uncommit
// operations collected (timing expert, start, reference and pause routes, input before export, then
// the circuit; the uncommit side in the reverse order) and run through the task's runtime.
#include <memory>
#include <vector>

#include "qvtnru/experts/tAnalogTriggerSubExpert.h"
#include "qvtnru/experts/tPauseTriggerExpert.h"
#include "qvtnru/experts/tReferenceTriggerExpert.h"
#include "qvtnru/experts/tStartTriggerExpert.h"
#include "tools/travex/timingRoad.h"

namespace nTravex {
class tAITriggerRoad {
 public:
  static constexpr u32 kSampleTimingTypeID = 4935;
  static constexpr u32 kAcquisitionTypeID = 4864;
  // The delay counter's limits in ticks of the delay timebase.
  static constexpr u32 kMinDelayTicks = 2;
  static constexpr u32 kMaxDelayTicks = 4294967295u;

  // The circuit and the three triggers on the timing road's task; the row's defaults installed.
  tAITriggerRoad(tAITimingRoad& timing, nQVMDBG100::tStatus2& status) : timing_(timing) {
    nQVTNX100::tTimingExpert* expert = timing.expert();
    if (status.isFatal() || !expert) return;
    const nQVORB100::tGUID& device = timing.device();
    const nQVTNX100::iRouteSpecifierStrategyParamBlock* block = expert->getRouteParamBlock();
    circuit_ = nQVTNR100::newPlatformObject<nQVTNX100::tAnalogTriggerSubExpert>(
        status, timing.manager(), nPRD::tPrdRef<nPRD::IprdObject>(), &timing.utilities(), device, block,
        &timing.board(), status);
    if (!circuit_) return;
    const u32 available = circuit_->isUnavailable() ? 0 : 1;
    start_.reset(new nQVTNX100::tStartTriggerExpert(timing.manager(), &timing.utilities(), &device, block, available,
                                                    status));
    reference_.reset(new nQVTNX100::tReferenceTriggerExpert(timing.manager(), &timing.utilities(), &device, block,
                                                            available, status));
    pause_.reset(new nQVTNX100::tPauseTriggerExpert(timing.manager(), &timing.utilities(), &device, block,
                                                    available, status));
    if (!start_ || !reference_ || !pause_) {
      status.setCode(nQVPAL100::kStatusMemoryFull);
      return;
    }
    installDefaults(status);
  }
  ~tAITriggerRoad() { nQVTNR100::deletePlatformObject(circuit_); }
  tAITriggerRoad(const tAITriggerRoad&) = delete;
  tAITriggerRoad& operator=(const tAITriggerRoad&) = delete;

  nQVTNX100::tAnalogTriggerSubExpert* circuit() const { return circuit_; }
  nQVTNX100::tStartTriggerExpert* start() const { return start_.get(); }
  nQVTNX100::tReferenceTriggerExpert* reference() const { return reference_.get(); }
  nQVTNX100::tPauseTriggerExpert* pause() const { return pause_.get(); }
  nQVTNX100::tSampleTimingTypeAttribute& sampleTimingType() { return sampleTimingType_; }
  nQVMEL200::tAttributeEnum<nQVTVXA100::tAcquisitionType>& acquisitionType() { return acquisitionType_; }
  // The context of an analog-input channel source, handed to every trigger (null: none).
  void setChannelContext(nQVTNX100::tAnalogTriggerChannelContext* context) { channelContext_ = context; }
  // An attribute of the triggers, of the two of the AI timing expert, else of the timing expert.
  nQVMEL200::tAttributeBase* attribute(u32 id, nQVMDBG100::tStatus2& status) { return provider_.getAttribute(id, status); }
  u32 delayTicks() const { return delayTicks_; }
  u64 referenceCount() const { return referenceCount_; }

  // The row's AI timing defaults over the triggers and the timing expert.
  void installDefaults(nQVMDBG100::tStatus2& status) {
    if (status.isFatal() || !start_) return;
    const nQVTNR100::tBoardRangeInitializerEntry* row = nQVTNR100::findBoardRangeInitializers(&timing_.board());
    if (!row || !row->aiTimingRanges) return status.setCode(-50150);
    row->aiTimingRanges(&provider_, status);
  }

  // The timing road's verify, then the circuit's pass.
  void verify(nQVMDBG100::tStatus2& status) {
    timing_.verify(status);
    if (status.isFatal() || !start_) return;
    const nQVTNR100::f64k delayTimebase{timing_.board().timebase->masterTimebaseRate, 1};
    const nQVTNX100::tRouteName startTrigger(u"ai/StartTrigger"), pauseTrigger(u"ai/PauseTrigger");
    circuit_->resetClaims(status);
    start_->configure(sampleTimingType_, circuit_, timing_.rate(), delayTimebase, nullptr, kMinDelayTicks,
                      kMaxDelayTicks, delayTicks_, nullptr, startTrigger, startTrigger, status, channelContext_);
    reference_->configure(sampleTimingType_, acquisitionType_, circuit_, referenceCount_, nullptr, nullptr, nullptr,
                          status, channelContext_);
    pause_->configure(sampleTimingType_, circuit_, nullptr, pauseTrigger, pauseTrigger, status, channelContext_);
    circuit_->commit(status);
  }

  std::vector<nQVMRL100::tControlOperation> commitOperations(nQVMDBG100::tStatus2& status) {
    std::vector<nQVMRL100::tControlOperation> operations = timing_.commitOperations(status);
    tOperationCollector c;
    if (start_) {
      for (nQVTNX100::tTriggerExpert* t : triggers()) {
        t->getInputRoute()->addCommitControlOperations(c, status);
        t->getExportRoute()->addCommitControlOperations(c, status);
      }
      circuit_->addCommitControlOperations(c, status);
    }
    operations.insert(operations.end(), c.items.begin(), c.items.end());
    return operations;
  }
  std::vector<nQVMRL100::tControlOperation> uncommitOperations(nQVMDBG100::tStatus2& status) {
    tOperationCollector c;
    if (start_) {
      circuit_->addUncommitControlOperations(c, status);
      const std::vector<nQVTNX100::tTriggerExpert*> all = triggers();
      for (auto t = all.rbegin(); t != all.rend(); ++t) {
        (*t)->getExportRoute()->addUncommitControlOperations(c, status);
        (*t)->getInputRoute()->addUncommitControlOperations(c, status);
      }
    }
    const std::vector<nQVMRL100::tControlOperation> timing = timing_.uncommitOperations(status);
    c.items.insert(c.items.end(), timing.begin(), timing.end());
    return c.items;
  }
  void commit(nQVMDBG100::tStatus2& status) { timing_.run(commitOperations(status), status); }
  void uncommit(nQVMDBG100::tStatus2& status) { timing_.run(uncommitOperations(status), status); }

 private:
  // The AI timing expert's look-up: its triggers, its own attributes, then the timing expert.
  class tProvider final : public nQVMEL200::iAttributeProvider {
   public:
    explicit tProvider(tAITriggerRoad& road) : road_(road) {}
    nQVMEL200::iAttribute* getAttribute(u32, u32, nQVMDBG100::tStatus2&) override { return nullptr; }
    nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override {
      if (status.isFatal()) return nullptr;
      const i32 key = static_cast<i32>(id);
      nQVMEL200::tAttributeBase* found = nullptr;
      if (road_.start_ && (found = road_.start_->getAttribute(key, status))) return found;
      if (road_.reference_ && (found = road_.reference_->getAttribute(key, status))) return found;
      if (road_.pause_ && (found = road_.pause_->getAttribute(key, status))) return found;
      if (id == kSampleTimingTypeID) return &road_.sampleTimingType_;
      if (id == kAcquisitionTypeID) return &road_.acquisitionType_;
      return road_.timing_.expert() ? road_.timing_.expert()->getAttribute(id, status) : nullptr;
    }

   private:
    tAITriggerRoad& road_;
  };

  std::vector<nQVTNX100::tTriggerExpert*> triggers() const { return {start_.get(), reference_.get(), pause_.get()}; }

  tAITimingRoad& timing_;
  nQVTNX100::tAnalogTriggerSubExpert* circuit_ = nullptr;
  std::unique_ptr<nQVTNX100::tStartTriggerExpert> start_;
  std::unique_ptr<nQVTNX100::tReferenceTriggerExpert> reference_;
  std::unique_ptr<nQVTNX100::tPauseTriggerExpert> pause_;
  nQVTNX100::tSampleTimingTypeAttribute sampleTimingType_{kSampleTimingTypeID};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tAcquisitionType> acquisitionType_{kAcquisitionTypeID};
  nQVTNX100::tAnalogTriggerChannelContext* channelContext_ = nullptr;
  tProvider provider_{*this};
  u32 delayTicks_ = 0;
  u64 referenceCount_ = 0;
};
}  // namespace nTravex
