// Analog-output tasks end to end: the task layer creates the loaded library's AO device expert by
// the name its channels' records give, on emulated boards brought up as Dev1; the task is verified,
// committed and started, and values are written through the channels' output expressions to the
// emulated DACs, on task managers of kind 0 (memory-mapped writers) and kind 1 (DAC writer).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "emulator/tCalibrationCircuit.h"
#include "framework/os/loader.h"
#include "framework/pal/memory.h"
#include "framework/task/tOutputWriter.h"
#include "framework/task/tTaskRun.h"
#include "tools/travex/aoStepStart.h"

namespace {
using nQVMDBG100::tStatus2;
using namespace nQVMHST100::nAOTask;

// Models most tests here loop over, each combined with the kinds below, so a failure message has
// to carry both the model and the kind.
constexpr const char* kBoards[] = {"PCI-7566T", "PCI-7432T", "KLT-7610T"};
constexpr u32 kKinds[] = {kMemoryMappedKind, kDACWriterKind};
constexpr i32 kStatusOutputValueOutOfRange = -200077;
// Attribute numbers: the first is the setting a user switches on, the second tells whether the
// board permits it.
constexpr u32 kGroundReference = 304;
constexpr u32 kGroundReferenceAllowed = 6192;

// Loads the library before each test and frees it afterwards. Tasks and writers are locals of the
// test body, so they are destroyed before TearDown unloads the library.
class AOTask : public testing::Test {
 protected:
  void SetUp() override {
    library_ = nQVOS::loadLibrary(QV_LIBRARY_PATH);
    ASSERT_NE(library_, nullptr);
  }
  void TearDown() override {
    nQVPAL100::memClearFault();
    nQVOS::freeLibrary(library_);
  }
  nQVOS::tModule* library_ = nullptr;
};

// A two-channel on-demand task on `model`, verified, committed and started.
struct tRunningTask : nQVMHST100::tAIVerifyRoad {
  // A gtest ASSERT cannot be used in a constructor, so a board that fails to come up is recorded
  // with EXPECT and the task is left unbuilt. Tests then check ready() and skip to the next
  // combination, and stop() finds no run to take down.
  tRunningTask(const char* model, u32 kind) : tAIVerifyRoad(model) {
    EXPECT_TRUE(ready()) << failure();
    if (!ready()) return;
    buildOnDemandTask(*this, kind, status);
    run();
  }
  // Takes the task down also when an ASSERT returns from the test early.
  ~tRunningTask() { stop(); }
  // Verifies the task as it stands now and gives it a new run, so a test can change the channels
  // after stop() and call this again. Errors collect in status, which the test checks.
  void run() {
    task().verify(status);
    taskRun_ = std::make_unique<nQVMTSK100::tTaskRun>(task());
    taskRun_->commit(status);
    taskRun_->start(status);
  }
  // Does nothing without a run, so an explicit call followed by the destructor is fine. The
  // teardown has its own status, so an error left by the test body is not mistaken for a failing
  // stop or uncommit.
  void stop() {
    if (!taskRun_) return;
    tStatus2 down;
    taskRun_->stop(down);
    taskRun_->uncommit(down);
    taskRun_.reset();
    EXPECT_EQ(down.getCode(), 0);
  }
  // Null before the first run and after stop(); that is how stop() knows whether anything has to
  // be taken down.
  std::unique_ptr<nQVMTSK100::tTaskRun> taskRun_;
  std::vector<u32> publishedIDs() {
    std::vector<u32> ids;
    for (const nQVMTSK100::tPublishedRecord& r : task().getManager().getPublishedRecords())
      ids.push_back(r.primitiveID);
    // Sorted so that two lists compare equal whatever the publishing order, and because
    // std::includes requires sorted ranges.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  tStatus2 status;
};
}  // namespace

TEST_F(AOTask, AValueOutsideTheOutputLimitsIsRefusedAndEveryDACKeepsItsValue) {
  for (const char* model : kBoards)
    for (u32 kind : kKinds) {
      const std::string what = std::string(model) + " kind " + std::to_string(kind);
      tRunningTask t(model, kind);
      if (!t.ready()) continue;
      nQVMTSK100::tOutputWriter writer(t.task(), t.status);
      const f64 first[kChannels] = {5.0, -2.5};
      writer.write(first, kChannels, t.status);
      ASSERT_EQ(t.status.getCode(), 0) << what;
      // The codes that 5.0 V and -2.5 V left on the DACs; both refusals below must leave exactly
      // these.
      const u16 codes[kChannels] = {t.board().dacCode(0), t.board().dacCode(1)};

      // ao0's value is within the limits, ao1's is not: neither DAC changes.
      const f64 refused[kChannels] = {-1.0, 12.0};
      // The refusals get a status of their own, so t.status stays at 0 for the write that has to
      // succeed afterwards.
      tStatus2 s;
      writer.write(refused, kChannels, s);
      EXPECT_EQ(s.getCode(), kStatusOutputValueOutOfRange) << what;
      for (u32 k = 0; k < kChannels; ++k) EXPECT_EQ(t.board().dacCode(k), codes[k]) << what << " ao" << k;
      // Now the first channel is the one out of range and the second is fine, so the check cannot
      // depend on which position holds the bad value.
      const f64 below[kChannels] = {-10.5, 0.0};
      // Cleared so that the code checked next can only come from the second refusal.
      s.clear();
      writer.write(below, kChannels, s);
      EXPECT_EQ(s.getCode(), kStatusOutputValueOutOfRange) << what;
      for (u32 k = 0; k < kChannels; ++k) EXPECT_EQ(t.board().dacCode(k), codes[k]) << what << " ao" << k;

      // The writer goes on after a refusal.
      const f64 next[kChannels] = {-1.0, 2.0};
      writer.write(next, kChannels, t.status);
      EXPECT_EQ(t.status.getCode(), 0) << what;
      EXPECT_NEAR(t.board().aoVoltage(0), -1.0, 0.01) << what;
      EXPECT_NEAR(t.board().aoVoltage(1), 2.0, 0.01) << what;
    }
}

// A unipolar range asked with the reference: the DAC spans [0, 10], the limits come down to [0, 5]
// and a negative value is refused.
TEST_F(AOTask, AUnipolarRangeWithItsReferenceSpansTheUnipolarLowToTheReference) {
  constexpr u32 kReference = 6194;
  constexpr u32 kRangeLow = 6189;
  for (const char* model : {"PCI-7432T", "KLT-7610T"})
    for (u32 kind : kKinds) {
      const std::string what = std::string(model) + " kind " + std::to_string(kind);
      // Uses the road directly and not tRunningTask, whose constructor verifies and starts at
      // once: the range attributes have to be set between building the task and verifying it.
      nQVMHST100::tAIVerifyRoad t(model);
      ASSERT_TRUE(t.ready()) << t.failure();
      tStatus2 status;
      buildOnDemandTask(t, kind, status);
      setOutputLimits(t, 5.0, status);
      t.setOnChannels<f64>(kReference, 10.0, status);
      t.setOnChannels<f64>(kRangeLow, 0.0, status);
      t.task().verify(status);
      nQVMTSK100::tTaskRun run(t.task());
      run.commit(status);
      run.start(status);
      ASSERT_EQ(status.getCode(), 0) << what;
      // Read back after verify, commit and start, so these are the values the task settled on.
      EXPECT_DOUBLE_EQ(t.channel<f64>(0, kRangeLow), 0.0) << what;
      EXPECT_DOUBLE_EQ(t.channel<f64>(0, kOutputLimitLow), 0.0) << what;
      EXPECT_DOUBLE_EQ(t.channel<f64>(0, kOutputLimitHigh), 5.0) << what;

      nQVMTSK100::tOutputWriter writer(t.task(), status);
      // 5.0 V lies exactly on the upper limit and must still be accepted.
      const f64 values[kChannels] = {5.0, 2.5};
      writer.write(values, kChannels, status);
      ASSERT_EQ(status.getCode(), 0) << what;
      EXPECT_NEAR(t.board().aoVoltage(0), 5.0, 0.01) << what;
      EXPECT_NEAR(t.board().aoVoltage(1), 2.5, 0.01) << what;
      const u16 codes[kChannels] = {t.board().dacCode(0), t.board().dacCode(1)};
      // ao0's 1.0 V would be valid alone, so its DAC staying at the code for 5.0 V shows that the
      // write is refused as a whole.
      const f64 negative[kChannels] = {1.0, -5.0};
      tStatus2 refused;
      writer.write(negative, kChannels, refused);
      EXPECT_EQ(refused.getCode(), kStatusOutputValueOutOfRange) << what;
      for (u32 k = 0; k < kChannels; ++k) EXPECT_EQ(t.board().dacCode(k), codes[k]) << what << " ao" << k;

      tStatus2 down;
      run.stop(down);
      run.uncommit(down);
      EXPECT_EQ(down.getCode(), 0) << what;
    }
}

TEST_F(AOTask, RemovingAChannelAndCommittingAgainWithdrawsItsRecords) {
  for (const char* model : kBoards)
    for (u32 kind : kKinds) {
      const std::string what = std::string(model) + " kind " + std::to_string(kind);
      tRunningTask t(model, kind);
      if (!t.ready()) continue;
      ASSERT_EQ(t.status.getCode(), 0) << what;
      // Taken while both channels are committed, as the reference for what the removal withdraws.
      const std::vector<u32> before = t.publishedIDs();
      t.stop();

      // The task has only channels 0 and 1, so removing channel 2 must report not found; a
      // separate status keeps that expected error out of t.status.
      tStatus2 missing;
      t.task().removeChannel(outputChannel(2), missing);
      EXPECT_EQ(missing.getCode(), nQVMTSK100::kStatusNotFound) << what;
      t.task().removeChannel(outputChannel(1), t.status);
      ASSERT_EQ(t.status.getCode(), 0) << what;
      ASSERT_EQ(t.task().getChannelCount(), 1u) << what;
      // Taken off its expert at once.
      EXPECT_EQ(t.task().getManager().getChannelExpert(outputChannel(1), t.status), nullptr) << what;
      // Taken after the removal but before the second run, so comparing with it later shows
      // whether committing again brings anything back.
      const std::vector<u32> removed = t.publishedIDs();

      t.run();
      ASSERT_EQ(t.status.getCode(), 0) << what;
      // Committing again publishes no record again for the removed channel and keeps every other.
      EXPECT_EQ(t.publishedIDs(), removed) << what;
      // What remains must be a subset of the first list: records may go, but no new ID may appear.
      // Both lists are sorted, as std::includes needs.
      EXPECT_TRUE(std::includes(before.begin(), before.end(), removed.begin(), removed.end())) << what;
      // Its DAC record, and with kind 0 its memory-mapped record.
      EXPECT_EQ(before.size() - removed.size(), kind == kMemoryMappedKind ? 2u : 1u) << what;

      const f64 volts = 3.0;
      // Made after the second run, when the task has one channel, so each write now takes a single
      // value.
      nQVMTSK100::tOutputWriter writer(t.task(), t.status);
      writer.write(&volts, 1, t.status);
      EXPECT_EQ(t.status.getCode(), 0) << what;
      EXPECT_NEAR(t.board().aoVoltage(0), volts, 0.01) << what;
    }
}

TEST_F(AOTask, AUserSetGroundReferenceIsSwitchedOnByTheFirstCommit) {
  // Counts the boards on which the switch was really tested, because boards without a ground
  // reference are skipped.
  u32 allowed = 0;
  for (const char* model : kBoards) {
    nQVMHST100::tAIVerifyRoad road(model);
    ASSERT_TRUE(road.ready()) << road.failure();
    tStatus2 s;
    buildOnDemandTask(road, kDACWriterKind, s);
    nQVMTSK100::tTask& task = road.task();
    auto* groundAllowed = nQVORB100::castTo<nQVMEL200::tAttribute<u32>>(
        task.getChannelAttribute(outputChannel(0), kGroundReferenceAllowed, s));
    ASSERT_NE(groundAllowed, nullptr) << model;
    // Boards without the ground reference hold 6192 to 0.
    road.setOnChannels<u32>(kGroundReferenceAllowed, 1, s);
    // Reading back 0 after writing 1 means the board does not offer the ground reference, so it is
    // passed over and not failed.
    if (s.isFatal() || groundAllowed->get(s) == 0) continue;
    ++allowed;
    road.setOnChannels<u32>(kGroundReference, 1, s);
    task.verify(s);
    ASSERT_EQ(s.getCode(), 0) << model << " " << s.getFile() << ":" << s.getLine();
    // Setting the attribute and verifying the task must not touch the hardware yet; the switch may
    // turn on only once the run is committed and started.
    EXPECT_FALSE(road.board().calibration().isGroundReferenceOn()) << model << ": before the commit control";
    nQVMTSK100::tTaskRun run(task);
    run.commit(s);
    run.start(s);
    EXPECT_EQ(s.getCode(), 0) << model;
    EXPECT_TRUE(road.board().calibration().isGroundReferenceOn()) << model;
    tStatus2 down;
    run.stop(down);
    run.uncommit(down);
    EXPECT_EQ(down.getCode(), 0) << model;
  }
  // Without this the test would pass even if every board had been skipped.
  EXPECT_GT(allowed, 0u) << "no board of the list has a ground reference";
}
