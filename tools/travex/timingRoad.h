#pragma once
// The analog-input timing road through the library's AI timing expert created by name: initialized
// on the task's primitive-settings manager (which gives it the board row's AI timing defaults), set
// to sample-clock timing and verified for one channel (timebases, sample clock on "ai/SampleClock",
// convert clock, triggers), then the commit and uncommit operations run through the task's runtime.
//
// The host calls the expert through its virtual operations and the inline ones of its headers only.
#include <cstdio>
#include <string>
#include <vector>

#include "framework/host/brokerObjects.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/mrl/iRuntime.h"
#include "framework/routing/tPrimitiveSettingsManager.h"
#include "framework/routing/tTerminalUtilities.h"
#include "qvtnru/ai/tAIConversionLevelTimingExpert.h"
#include "qvtnru/capabilities/kBoardRangeInitializerTable.h"
#include "qvtnru/experts/tExpertAttributeProviders.h"
#include "tools/travex/setupLayer.h"

namespace nTravex {
inline constexpr const char* kTimingExpertClass = "nQVTNX100::tAIConversionLevelTimingExpert";

class tAITimingRoad {
 public:
  // The sample divisor's limits of the AI timing controller.
  static constexpr u32 kMinSampleDivisor = 2;
  static constexpr u32 kMaxSampleDivisor = 16777216;
  static constexpr u32 kSampleTimingTypeID = 4935;
  static constexpr i32 kSampleClockTiming = 10388;

  // A runtime of its own and the expert created by name and initialized for `device`, which the
  // hardware configuration holds with the board's routable registrar.
  tAITimingRoad(const nQVTNR100::tBoardDescriptor& board, const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status)
      : board_(board), device_(device), runtime_(nQVMRL110::tRuntimeFactory::createRuntime(nullptr, status)) {
    if (!runtime_) return;
    manager_ = new nQVMRU220::tPrimitiveSettingsManager(*runtime_);
    if (!manager_) {
      status.setCode(nQVPAL100::kStatusMemoryFull);
      return;
    }
    expert_ = newObjectOfClass<nQVTNX100::tAIConversionLevelTimingExpert>(kTimingExpertClass, status);
    if (expert_)
      expert_->initialize(manager_, nPRD::tPrdRef<nPRD::IprdObject>(), &utilities_, device_, &board_, status);
  }
  ~tAITimingRoad() {
    nQVMRL100::deleteThroughClass(expert_);
    delete manager_;
    nQVMDBG100::tStatus2 dropped;
    nQVMRL110::tRuntimeFactory::destroyRuntime(runtime_, dropped);
  }
  tAITimingRoad(const tAITimingRoad&) = delete;
  tAITimingRoad& operator=(const tAITimingRoad&) = delete;

  nQVTNX100::tAIConversionLevelTimingExpert* expert() const { return expert_; }
  // What the experts the AI timing expert owns beside it are built on.
  nQVMRU220::tPrimitiveSettingsManager* manager() const { return manager_; }
  nQVMRU220::tTerminalUtilities& utilities() { return utilities_; }
  const nQVORB100::tGUID& device() const { return device_; }
  const nQVTNR100::tBoardDescriptor& board() const { return board_; }
  // The sample-clock rate the last verify settled.
  const nQVTNR100::f64k& rate() const { return rate_; }
  // Runs the operations through the task's runtime, in order.
  void run(const std::vector<nQVMRL100::tControlOperation>& operations, nQVMDBG100::tStatus2& status) {
    for (const nQVMRL100::tControlOperation& operation : operations)
      runtime_->control(operation, nullptr, nullptr, status);
  }

  // One channel, sample-clock timing at the rate the row gives, no scanning accessory.
  void verify(nQVMDBG100::tStatus2& status) {
    if (status.isFatal() || !expert_) return;
    auto* timing = nQVORB100::castTo<nQVMEL200::tAttribute<i32>>(expert_->getAttribute(kSampleTimingTypeID, status));
    if (!timing) return status.setCode(-50004);
    timing->setUserDesiredValue(kSampleClockTiming, status);
    nQVTNR100::f64k convertDelay, convertRate;
    u32 sampleTimingType = 0, continuous = 0, packScans = 0, readKind = 0, a8784 = 0, code8783 = 0;
    f64 maxSampleRate = 0.0;
    u64 pretrigger = 0, samples = 0, a8980 = 0;
    expert_->verifyTiming(0, 1, 0, 0.0, 0.0, 0.0, nullptr, 1, convertDelay, convertRate, sampleTimingType, rate_,
                          maxSampleRate, continuous, packScans, pretrigger, samples, readKind, a8784, code8783, a8980,
                          status);
  }

  // "1000.0 Hz = 20MHzTimebase / 1 / 20000": the rate, the master timebase, the master divisor
  // and the sample divisor.
  std::string summary() {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f", rate_.value);
    return std::string(rate) + " Hz = " + narrow(attribute<nQVMEL200::tWideString>(4931).getCurrentValue()) + " / " +
           std::to_string(attribute<u32>(4869).getCurrentValue()) + " / " +
           std::to_string(expert_->getDivisorAttribute().getCurrentValue());
  }

  // The operations the expert collects, in its order.
  std::vector<nQVMRL100::tControlOperation> commitOperations(nQVMDBG100::tStatus2& status) {
    tOperationCollector c;
    if (expert_) expert_->addCommitControlOperations(c, status);
    return c.items;
  }
  std::vector<nQVMRL100::tControlOperation> uncommitOperations(nQVMDBG100::tStatus2& status) {
    tOperationCollector c;
    if (expert_) expert_->addUncommitControlOperations(c, status);
    return c.items;
  }
  // An attribute the expert's look-up reaches (its own, its triggers', routes' and timebase's);
  // null with -50004 when it has none of that ID and type.
  template <class T>
  nQVMEL200::tAttribute<T>* attributeOf(u32 id, nQVMDBG100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    nQVMEL200::tAttribute<T>* found = nullptr;
    if (expert_) found = nQVORB100::castTo<nQVMEL200::tAttribute<T>>(expert_->getAttribute(id, status));
    if (!found && status.isNotFatal()) status.setCode(-50004);
    return found;
  }
  // Collects and runs them through the task's runtime.
  void commit(nQVMDBG100::tStatus2& status) { run(commitOperations(status), status); }
  void uncommit(nQVMDBG100::tStatus2& status) { run(uncommitOperations(status), status); }

 private:
  template <class T>
  nQVMEL200::tAttribute<T>& attribute(u32 id) {
    nQVMDBG100::tStatus2 status;
    return *nQVORB100::castTo<nQVMEL200::tAttribute<T>>(expert_->getAttribute(id, status));
  }
  static std::string narrow(const nQVPAL100::tWString& s) {
    std::string out;
    for (char16_t c : s.view()) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }

  const nQVTNR100::tBoardDescriptor& board_;
  nQVORB100::tGUID device_;
  nQVMRL110::iRuntime* runtime_ = nullptr;
  nQVMRU220::tPrimitiveSettingsManager* manager_ = nullptr;
  nQVMRU220::tTerminalUtilities utilities_;
  nQVTNX100::tAIConversionLevelTimingExpert* expert_ = nullptr;
  nQVTNR100::f64k rate_;
};
}  // namespace nTravex
