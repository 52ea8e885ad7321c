#pragma once
// The analog-input timing road as the AI timing expert drives the library's timing expert base: a
// host-side stand-in over the timing expert created by name gives it the board row's AI timing
// defaults, checks the master timebase, picks the master divisor for the requested rate, settles
// the sample-clock timebase on "ai/SampleClockTimebase" and the sample clock on "ai/SampleClock",
// then runs the commit and uncommit operations through the task's runtime.
//
// The host calls the expert through its virtual operations and the inline ones of its headers only.
#include <cstdio>
#include <string>
#include <vector>

#include "framework/mrl/deleteThroughClass.h"
#include "framework/mrl/iRuntime.h"
#include "framework/routing/tPrimitiveSettingsManager.h"
#include "framework/routing/tTerminalUtilities.h"
#include "qvtnru/capabilities/kBoardRangeInitializerTable.h"
#include "qvtnru/experts/tExpertAttributeProviders.h"
#include "qvtnru/experts/tTimingExpert.h"
#include "qvtnru/support/floorToU32.h"
#include "tools/travex/demoSupport.h"

namespace nTravex {
inline constexpr const char* kTimingExpertClass = "nQVTNX100::tTimingExpert";

class tAITimingRoad {
 public:
  // The sample divisor's limits of the AI timing controller.
  static constexpr u32 kMinSampleDivisor = 2;
  static constexpr u32 kMaxSampleDivisor = 16777216;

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
    expert_ = newObjectOfClass<nQVTNX100::tTimingExpert>(kTimingExpertClass, status);
    if (expert_) expert_->initialize(manager_, &utilities_, device_, &board_, status);
  }
  ~tAITimingRoad() {
    nQVMRL100::deleteThroughClass(expert_);
    delete manager_;
    nQVMDBG100::tStatus2 dropped;
    nQVMRL110::tRuntimeFactory::destroyRuntime(runtime_, dropped);
  }
  tAITimingRoad(const tAITimingRoad&) = delete;
  tAITimingRoad& operator=(const tAITimingRoad&) = delete;

  nQVTNX100::tTimingExpert* expert() const { return expert_; }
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

  // The row's defaults, then the verification of the timebases and the sample clock.
  void verify(nQVMDBG100::tStatus2& status) {
    if (status.isFatal() || !expert_) return;
    const nQVTNR100::tBoardRangeInitializerEntry* row = nQVTNR100::findBoardRangeInitializers(&board_);
    if (!row || !row->aiTimingRanges) return status.setCode(-50150);
    nQVTNX100::tTimingExpertAttributeProvider provider(expert_);
    row->aiTimingRanges(&provider, status);
    nQVTNX100::tTimebaseSubExpert* timebases = expert_->getTimebaseSubExpert();
    if (!timebases) return status.setCode(-50004);
    timebases->verifyMasterTimebase(status);
    nQVMEL200::tAttribute<f64>& rate = expert_->getRateAttribute();
    const nQVTNR100::f64k requested{rate.getUserDesiredValue(), 1};
    const u32 masterDivisor =
        expert_->selectDivisor(requested, kMinSampleDivisor, kMaxSampleDivisor, status, nullptr, nullptr);
    timebases->verify(masterDivisor, nQVTVXS100::tCaseInsensitiveBasicString(u"ai/SampleClockTimebase"), status, 0, 0);
    expert_->setExternalSampleClock(usesDefaultSampleClock(status) ? 0 : 1);
    expert_->verify(kMinSampleDivisor, kMaxSampleDivisor, nQVTVXS100::tCaseInsensitiveBasicString(u"ai/SampleClock"),
                    status, nullptr, &rate_, &nQVTNR100::floorToU32Tolerant, 0);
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
  // Collects and runs them through the task's runtime.
  void commit(nQVMDBG100::tStatus2& status) { run(commitOperations(status), status); }
  void uncommit(nQVMDBG100::tStatus2& status) { run(uncommitOperations(status), status); }

 private:
  // What the sample-clock route's usesDefaultSource answers: an empty or "OnboardClock" source, or
  // one that names the same terminal as its default.
  bool usesDefaultSampleClock(nQVMDBG100::tStatus2& status) {
    nQVTNX100::tEdgeInvertableInputRouteExpert* route = expert_->getSampleClockRoute();
    if (!route) return true;
    nQVMEL200::tAttribute<nQVMEL200::tWideString>& source = route->getSourceAttribute();
    const nQVTVXS100::tCaseInsensitiveBasicString& current = source.getCurrentValue();
    if (current.empty() || current == u"OnboardClock") return true;
    return utilities_.isSameTerminal(current, source.getDefaultValue(), &device_, status) != 0;
  }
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
  nQVTNX100::tTimingExpert* expert_ = nullptr;
  nQVTNR100::f64k rate_;
};
}  // namespace nTravex
