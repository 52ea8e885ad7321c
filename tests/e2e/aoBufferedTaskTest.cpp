// A buffered, hardware-timed analog-output task end to end: built and verified through the task
// layer with the AO experts its channel records name, run by the task's runtime and the framework's
// AO supervisors on an emulated board's update engine, on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "emulator/tCalibrationCircuit.h"
#include "framework/host/aoTaskRoad.h"
#include "framework/host/statusText.h"
#include "framework/os/loader.h"
#include "framework/pal/clock.h"
#include "framework/pal/memory.h"
#include "framework/streams/tBufferOutputStreamUserModeSupervisor.h"
#include "framework/task/tOutputWriter.h"
#include "framework/task/tTaskRun.h"

namespace {
using nQVMDBG100::tStatus2;
using namespace nQVMHST100::nAIAttributes;
constexpr u32 kBufferSize = 6253;
// The virtual clock counts nanoseconds, so one millisecond is 1,000,000 of them.
constexpr u32 kMs = 1'000'000;
constexpr u32 kAOTransferMechanism = 308;
// This and kDMAMechanism are values of attribute 308: tRun and the test tables carry them, and
// mechanismOf reads the one in force back from the task.
constexpr i32 kStreamMechanism = 10204;
constexpr i32 kDMAMechanism = 10054;
constexpr u32 kGroundReferenceAllowed = 6192;
constexpr u32 kOnboardMemoryOnly = 6202;
constexpr u32 kRegeneration = 5203;
constexpr i32 kRegenerationNotAllowed = 10158;

class AOBufferedTask : public testing::Test {
 protected:
  // The fixture's members exist before SetUp runs, so the virtual clock is already in use when the
  // library loads.
  void SetUp() override {
    library = nQVOS::loadLibrary(QV_LIBRARY_PATH);
    ASSERT_NE(library, nullptr);
  }
  void TearDown() override {
    // An allocation fault left set would reach into the unloading and into the next test.
    nQVPAL100::memClearFault();
    nQVOS::freeLibrary(library);
  }
  // How a task of the fixture is set up: the mechanism (0: the board's default), regeneration,
  // onboard memory only, the buffer and the aggregates written before the start, 6192 and a
  // user-set 304 before the first commit.
  struct tRun {
    // 0 means the attribute isn't written at all, which leaves the choice of mechanism to the
    // task.
    i32 mechanism = 0;
    bool regeneration = true;
    bool onboardOnly = false;
    u32 buffer = 100;
    bool groundReferenceAllowed = false;
    bool groundReferenceOn = false;
  };
  void runFinite(const char* model, i32 mechanism, i32 expected);
  // A continuous task on two channels (a sine and a ramp) at 1 kHz on the road's board, verified,
  // committed, its buffer written and started.
  void startContinuous(nQVMHST100::tAIVerifyRoad& road, const tRun& run, tStatus2& status) {
    nQVMTSK100::tTask& task = road.task();
    task.getManager().setManagerKind(nQVMHST100::nAOTask::kDACWriterKind);
    for (u32 k = 0; k < 2; ++k) task.addChannel(nQVMHST100::nAOTask::outputChannel(k), status);
    if (run.mechanism) road.setOnChannels<i32>(kAOTransferMechanism, run.mechanism, status);
    if (run.groundReferenceAllowed) road.setOnChannels<u32>(kGroundReferenceAllowed, 1, status);
    if (run.groundReferenceOn) task.setChannelAttribute<u32>(nQVMHST100::nAOTask::outputChannel(0), 304, 1, status);
    if (run.onboardOnly) road.setOnChannels<u32>(kOnboardMemoryOnly, 1, status);
    if (!run.regeneration) task.setDeviceAttribute<i32>(kRegeneration, kRegenerationNotAllowed, status);
    nQVMHST100::nAOTask::setOutputLimits(road, 10.0, status);
    road.sampleClock(1000.0, kContinuous, 100, status);
    task.setDeviceAttribute<u64>(kBufferSize, run.buffer, status);
    task.verify(status);
    // The runner is made here and stays in taskRun_, because the test still needs it for
    // stopAndUncommit long after this method has returned.
    newRun(task).commit(status);
    nQVMTSK100::tOutputWriter writer(task, status);
    // The buffer is filled between commit and start, so that the first update already finds
    // aggregate 0. The loop ends at the first fatal status, which leaves the original error for
    // the caller to report.
    for (u32 k = 0; k < run.buffer && status.isNotFatal(); ++k) {
      const f64 values[2] = {sine(k), ramp(k)};
      writer.write(values, 2, status);
    }
    taskRun_->start(status);
  }
  // Shorthand for the default run: regeneration on and a buffer of 100 aggregates. Without stream
  // the mechanism stays 0 and is left to the task. groundReference merely allows the ground
  // reference; it doesn't switch it on.
  void startContinuous(nQVMHST100::tAIVerifyRoad& road, tStatus2& status, bool stream = false,
                       bool groundReference = false) {
    tRun run;
    run.mechanism = stream ? kStreamMechanism : 0;
    run.groundReferenceAllowed = groundReference;
    startContinuous(road, run, status);
  }
  // A continuous sample clock without buffer (the DAC writer latching each write), started.
  void startWithoutBuffer(nQVMHST100::tAIVerifyRoad& road, tStatus2& status) {
    nQVMTSK100::tTask& task = road.task();
    task.getManager().setManagerKind(nQVMHST100::nAOTask::kDACWriterKind);
    for (u32 k = 0; k < 2; ++k) task.addChannel(nQVMHST100::nAOTask::outputChannel(k), status);
    nQVMHST100::nAOTask::setOutputLimits(road, 10.0, status);
    road.sampleClock(1000.0, kContinuous, 1000, status);
    task.setDeviceAttribute<u64>(kBufferSize, 0, status);
    task.verify(status);
    newRun(task).commit(status);
    taskRun_->start(status);
  }
  // The runner of the task a test runs, from its commit to stopAndUncommit.
  nQVMTSK100::tTaskRun& newRun(nQVMTSK100::tTask& task) {
    taskRun_ = std::make_unique<nQVMTSK100::tTaskRun>(task);
    return *taskRun_;
  }
  // Stop comes before uncommit, the reverse of the way up. A status of its own keeps errors that
  // the test provoked on purpose, such as an underflow, out of the check at the end. The runner is
  // reset here because it is a fixture member: it would otherwise outlive the road and the task,
  // which are locals of the test.
  void stopAndUncommit(nQVMTSK100::tTask&) {
    tStatus2 down;
    taskRun_->stop(down);
    taskRun_->uncommit(down);
    taskRun_.reset();
    EXPECT_EQ(down.getCode(), 0) << nQVMHST100::statusText(down);
  }
  std::unique_ptr<nQVMTSK100::tTaskRun> taskRun_;
  // The volts each DAC produced at its updates, in update order.
  static std::vector<f64> updateVolts(nQVMHST100::tAIVerifyRoad& road, u32 dac) {
    const nTarnEmu::tBoardModel& model = road.board().model();
    const u32 bits = model.dacBits;
    std::vector<f64> volts;
    for (const nTarnEmu::tDACWrite& w : road.board().dacLog()) {
      // An entry whose update is 0 was not made by an update of the engine and doesn't belong to
      // the waveform.
      if (!w.update || w.dac != dac) continue;
      // The code is cut to the DAC's width and read as two's complement. With 12 bits and a full
      // scale of 10 V, code 0xFFF is 4095, which is at least 2048, so 4096 is taken off: -1, or -1
      // * 10 / 2048 = about -0.0049 V.
      i32 v = w.code & ((1u << bits) - 1);
      if (v >= (1 << (bits - 1))) v -= 1 << bits;
      volts.push_back(v * model.aoFullScale / std::ldexp(1.0, static_cast<int>(bits - 1)));
    }
    return volts;
  }
  // The step between two neighbouring codes, used as the tolerance of the waveform checks. A
  // 16-bit DAC with a full scale of 10 V gives 20 / 65536, about 0.0003 V; a 12-bit one gives 20 /
  // 4096, about 0.0049 V.
  static f64 lsbOf(nQVMHST100::tAIVerifyRoad& road) {
    const nTarnEmu::tBoardModel& model = road.board().model();
    return 2.0 * model.aoFullScale / std::ldexp(1.0, static_cast<int>(model.dacBits));
  }
  // Looks at channel 0 alone, as setOnChannels gives the channels of a task the same mechanism.
  // The status is dropped: a failed read is meant to show as a value that differs from the
  // expected one.
  static i32 mechanismOf(nQVMTSK100::tTask& task) {
    tStatus2 status;
    return current<i32>(task.getChannelAttribute(nQVMHST100::nAOTask::outputChannel(0), kAOTransferMechanism, status));
  }
  template <class T>
  static T current(nQVMEL200::iAttribute* a) {
    auto* typed = nQVORB100::castTo<nQVMEL200::tAttribute<T>>(a);
    return typed ? typed->getCurrentValue() : T{};
  }
  // One period takes 250 aggregates and the peak of 9 V stays inside the 10 V limits. A buffer of
  // 100 holds less than half a period, so its repetition is visible as a jump from sine(99), about
  // 5.5 V, back to 0 V.
  static f64 sine(u32 k) { return 9.0 * std::sin(2 * M_PI * k / 250.0); }
  // Climbs from -9 V by 0.072 V per aggregate, reaching 8.928 V at k = 249. Its shape differs from
  // the sine's, so swapped channels would fail the comparison.
  static f64 ramp(u32 k) { return -9.0 + 18.0 * k / 250.0; }
  // The order of declaration matters: use refers to clock, so clock has to be constructed first
  // and destroyed last.
  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock use{clock};
  nQVOS::tModule* library = nullptr;
};

TEST_F(AOBufferedTask, AFiniteTaskProducesExactlyItsUpdatesWithinOneLSB) {
  // Without FIFO (the latch, the stream by default); with 2048 samples of FIFO through the DMA
  // expert by default and through the stream when chosen; with 512 samples through both.
  const struct {
    const char* model;
    i32 mechanism;
    i32 expected;
  } cases[] = {{"PCI-7566T", 0, kStreamMechanism},
               {"PCI-7432T", 0, kDMAMechanism},
               {"PCI-7432T", kStreamMechanism, kStreamMechanism},
               {"KLT-7610T", kDMAMechanism, kDMAMechanism},
               {"KLT-7610T", kStreamMechanism, kStreamMechanism}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model << " " << c.mechanism);
    // The cases share the fixture's clock, so each board is created at a later time than the one
    // before it.
    clock.advance(1000 * kMs);
    runFinite(c.model, c.mechanism, c.expected);
  }
}

// Returns void because the ASSERT macros need it. A failed ASSERT leaves just this method, and the
// calling loop goes on with its next case.
void AOBufferedTask::runFinite(const char* model, i32 mechanism, i32 expected) {
  tStatus2 status;
  nQVMHST100::tAIVerifyRoad road(model);
  ASSERT_TRUE(road.ready()) << road.failure();
  nQVMTSK100::tTask& task = road.task();
  task.getManager().setManagerKind(nQVMHST100::nAOTask::kDACWriterKind);
  for (u32 k = 0; k < 2; ++k) task.addChannel(nQVMHST100::nAOTask::outputChannel(k), status);
  nQVMHST100::nAOTask::setOutputLimits(road, 10.0, status);
  road.sampleClock(1000.0, kFinite, 250, status);
  task.setDeviceAttribute<u64>(kBufferSize, 250, status);
  // Written only when the case names a mechanism, so that the cases with 0 test the task's own
  // choice.
  if (mechanism) road.setOnChannels<i32>(kAOTransferMechanism, mechanism, status);
  task.verify(status);
  ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  newRun(task).commit(status);
  ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  // Read after the commit, when the choice made for the task can be seen in the attribute.
  EXPECT_EQ(mechanismOf(task), expected);
  nQVMTSK100::tOutputWriter writer(task, status);
  for (u32 k = 0; k < 250 && status.isNotFatal(); ++k) {
    const f64 values[2] = {sine(k), ramp(k)};
    writer.write(values, 2, status);
  }
  ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  taskRun_->start(status);
  ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  // 250 updates at 1 kHz take 250 ms. The 50 ms on top give a task that doesn't stop by itself
  // time to produce surplus updates, which the exact size check below would catch.
  clock.advance(300 * kMs);
  const f64 lsb = lsbOf(road);
  const std::vector<f64> volts[2] = {updateVolts(road, 0), updateVolts(road, 1)};
  // The sizes are asserted before the loop because it indexes both vectors up to 249.
  ASSERT_EQ(volts[0].size(), 250u);
  ASSERT_EQ(volts[1].size(), 250u);
  for (u32 k = 0; k < 250; ++k) {
    ASSERT_NEAR(volts[0][k], sine(k), lsb) << k;
    ASSERT_NEAR(volts[1][k], ramp(k), lsb) << k;
  }
  // The output keeps the last value after the task is done: ramp(249) is 8.928 V.
  EXPECT_NEAR(road.board().aoVoltage(1), ramp(249), 0.01);
  stopAndUncommit(task);
  // The uncommit has to take the interrupt handler off the board again, or the board would keep
  // calling into a task that is gone.
  EXPECT_FALSE(road.board().hasUpdateInterruptHandler());
}

TEST_F(AOBufferedTask, AContinuousTaskWithRegenerationRepeatsItsBuffer) {
  const struct {
    const char* model;
    i32 expected;
  } cases[] = {{"PCI-7566T", kStreamMechanism}, {"PCI-7432T", kDMAMechanism}, {"KLT-7610T", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    clock.advance(1000 * kMs);
    tStatus2 status;
    nQVMHST100::tAIVerifyRoad road(c.model);
    ASSERT_TRUE(road.ready()) << road.failure();
    startContinuous(road, tRun{}, status);
    ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    // An expected value of 0 means that the case doesn't pin down the mechanism, only the
    // waveform.
    if (c.expected) {
      EXPECT_EQ(mechanismOf(road.task()), c.expected);
    }
    // 350 ms at 1 kHz is about 350 updates: three full passes over the 100 aggregates and half of
    // a fourth. The lower bound of 340 leaves some room for the time the start takes.
    clock.advance(350 * kMs);
    const f64 lsb = lsbOf(road);
    const std::vector<f64> volts[2] = {updateVolts(road, 0), updateVolts(road, 1)};
    ASSERT_GE(volts[0].size(), 340u);
    ASSERT_EQ(volts[1].size(), volts[0].size());
    for (u32 k = 0; k < volts[0].size(); ++k) {
      // Update k takes aggregate k % 100, so update 250 has to show sine(50) again. A lost or
      // doubled aggregate at the wrap would shift everything after it and fail here.
      ASSERT_NEAR(volts[0][k], sine(k % 100), lsb) << k;
      ASSERT_NEAR(volts[1][k], ramp(k % 100), lsb) << k;
    }
    EXPECT_FALSE(road.board().updateEngineState().underflow);
    stopAndUncommit(road.task());
  }
}

TEST_F(AOBufferedTask, WithoutRegenerationAnUnrefilledBufferEndsInTheFIFOsUnderflowThroughTheStream) {
  const struct {
    const char* model;
    i32 mechanism;
  } cases[] = {{"PCI-7566T", 0}, {"PCI-7432T", 0}, {"PCI-7432T", kStreamMechanism}, {"KLT-7610T", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model << " " << c.mechanism);
    clock.advance(1000 * kMs);
    tStatus2 status;
    nQVMHST100::tAIVerifyRoad road(c.model);
    ASSERT_TRUE(road.ready()) << road.failure();
    tRun run;
    run.mechanism = c.mechanism;
    // With regeneration off, an aggregate may be output once. This test never refills the buffer,
    // so the data has to run out.
    run.regeneration = false;
    startContinuous(road, run, status);
    ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    clock.advance(150 * kMs);  // the 100 aggregates written are gone after 100 ms
    EXPECT_TRUE(road.board().updateEngineState().underflow);
    EXPECT_FALSE(road.board().updateEngineState().running);
    // Exactly one update for each aggregate written: the buffer isn't started over, and the last
    // value isn't counted as further updates.
    EXPECT_EQ(updateVolts(road, 0).size(), 100u);
    nQVMTSK100::tOutputWriter writer(road.task(), status);
    const f64 values[2] = {1.0, -1.0};
    // The status was still 0 before this call: the underflow happened while the clock advanced,
    // and the task's user learns of it from the next write.
    writer.write(values, 2, status);
    EXPECT_EQ(status.getCode(), nQVLMSRL100::kStatusOutputUnderflow) << nQVMHST100::statusText(status);
    // A task that ended in an underflow still has to come down without an error. The underflow
    // itself stays in the test's status and doesn't disturb that check.
    stopAndUncommit(road.task());
  }
}

TEST_F(AOBufferedTask, OnboardMemoryOnlyRegeneratesFromTheFIFO) {
  const i32 mechanisms[] = {kDMAMechanism, kStreamMechanism};
  for (i32 mechanism : mechanisms) {
    SCOPED_TRACE(mechanism);
    clock.advance(1000 * kMs);
    tStatus2 status;
    nQVMHST100::tAIVerifyRoad road("KLT-7610T");
    ASSERT_TRUE(road.ready()) << road.failure();
    tRun run;
    run.mechanism = mechanism;
    run.onboardOnly = true;
    startContinuous(road, run, status);
    ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    clock.advance(250 * kMs);
    // The FIFO keeps the whole buffer: read round, never consumed nor refilled.
    EXPECT_EQ(road.board().updateEngineState().fifoCount, 200u);
    const f64 lsb = lsbOf(road);
    const std::vector<f64> volts = updateVolts(road, 1);
    // 250 ms at 1 kHz is about two and a half passes, so the wrap from aggregate 99 to 0 is
    // covered twice.
    ASSERT_GE(volts.size(), 240u);
    for (u32 k = 0; k < volts.size(); ++k) ASSERT_NEAR(volts[k], ramp(k % 100), lsb) << k;
    stopAndUncommit(road.task());
  }
}

// The first run is started before the loop, so pass 0 only checks it and takes it down. Pass 1
// brings the same task up again and has to meet the same expectations.
TEST_F(AOBufferedTask, StopUncommitAndASecondRunOfTheSameTaskLeaveNothingBehind) {
  const char* models[] = {"PCI-7566T", "PCI-7432T"};
  for (const char* model : models) {
    SCOPED_TRACE(model);
    clock.advance(1000 * kMs);
    tStatus2 status;
    nQVMHST100::tAIVerifyRoad road(model);
    ASSERT_TRUE(road.ready()) << road.failure();
    startContinuous(road, tRun{}, status);
    ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    nQVMTSK100::tTask& task = road.task();
    for (u32 run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      if (run == 1) {
        // The same task again: verified (its records updated), committed, its buffer written
        // anew, started.
        road.board().clearDACLog();
        task.verify(status);
        // stopAndUncommit destroyed the previous runner, so the second run needs a new one for the
        // same task.
        newRun(task).commit(status);
        nQVMTSK100::tOutputWriter writer(task, status);
        for (u32 k = 0; k < 100 && status.isNotFatal(); ++k) {
          const f64 values[2] = {sine(k), ramp(k)};
          writer.write(values, 2, status);
        }
        taskRun_->start(status);
        ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
      }
      clock.advance(150 * kMs);
      const std::vector<f64> volts = updateVolts(road, 0);
      ASSERT_GE(volts.size(), 140u);
      for (u32 k = 0; k < volts.size(); ++k) ASSERT_NEAR(volts[k], sine(k % 100), lsbOf(road)) << k;
      stopAndUncommit(task);
      EXPECT_FALSE(road.board().updateEngineState().running);
      EXPECT_FALSE(road.board().hasUpdateInterruptHandler());
      // Samples left in the FIFO would come out ahead of the second run's own data.
      EXPECT_EQ(road.board().updateEngineState().fifoCount, 0u);
      const std::size_t logged = road.board().dacLog().size();
      // An engine still running at 1 kHz would add about 50 updates for each channel in this time.
      clock.advance(50 * kMs);
      EXPECT_EQ(road.board().dacLog().size(), logged);  // no update after the stop
    }
  }
}

TEST_F(AOBufferedTask, TheRateOfARunningTaskChangesAtTheNextUpdateUnlessTheClockRefuses) {
  tStatus2 status;
  nQVMHST100::tAIVerifyRoad road("PCI-7566T");
  ASSERT_TRUE(road.ready()) << road.failure();
  startContinuous(road, status);
  ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  nQVMTSK100::tTask& task = road.task();
  clock.advance(10 * kMs);
  // The divisor is the 20 MHz timebase over the rate: 2e7 / 1000 = 20000.
  EXPECT_EQ(road.board().updateEngineState().divisor, 20000u);
  EXPECT_TRUE(task.setTimingAttribute<f64>(kSampleRate, 3000.0, status));
  ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  // 2e7 / 3000 is 6666.67, which is rounded to 6667. The rate read back on the next line is
  // therefore the one really produced, about 2999.85 Hz, and not the 3000 Hz asked for.
  EXPECT_EQ(current<u32>(task.getTimingAttribute(6379, status)), 6667u);
  EXPECT_NEAR(current<f64>(task.getTimingAttribute(kSampleRate, status)), 2e7 / 6667, 1e-9);
  const u64 before = road.board().updateEngineState().updates;
  clock.advance(1 * kMs);  // the next update at the old period, then the new one
  EXPECT_EQ(road.board().updateEngineState().divisor, 6667u);
  // Ten periods of the new rate: 6667 ticks of 50 ns are 333,350 ns.
  clock.advance(10 * 333'350);
  EXPECT_EQ(road.board().updateEngineState().updates, before + 13);  // 3 in the first ms, then 10

  // A clock that refuses: 4932 keeps its value, 6379 holds the new divisor.
  road.board().setRefuseDivisorChanges(true);
  // The refusal gets a status of its own, so that its error doesn't spoil the attribute reads that
  // follow, which use status.
  tStatus2 refused;
  EXPECT_FALSE(task.setTimingAttribute<f64>(kSampleRate, 1000.0, refused));
  EXPECT_NEAR(current<f64>(task.getTimingAttribute(kSampleRate, status)), 2e7 / 6667, 1e-9);
  EXPECT_EQ(current<u32>(task.getTimingAttribute(6379, status)), 20000u);
  EXPECT_EQ(road.board().updateEngineState().divisor, 6667u);
  stopAndUncommit(task);
}

TEST_F(AOBufferedTask, TheGroundReferenceOfARunningTaskFollows304) {
  tStatus2 status;
  nQVMHST100::tAIVerifyRoad road("PCI-7432T");
  ASSERT_TRUE(road.ready()) << road.failure();
  startContinuous(road, status, true, true);
  ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  // Allowing the ground reference must not switch it on: attribute 304 hasn't been set yet.
  EXPECT_FALSE(road.board().calibration().isGroundReferenceOn());
  nQVMTSK100::tTask& task = road.task();
  const nQVMTSK100::tName ao0 = nQVMHST100::nAOTask::outputChannel(0);
  // Written while the task runs, so the change has to reach the board at once, without another
  // commit or start. The same is tried in the other direction below.
  EXPECT_TRUE(task.setChannelAttribute<u32>(ao0, 304, 1, status));
  ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  EXPECT_TRUE(road.board().calibration().isGroundReferenceOn());
  EXPECT_TRUE(task.setChannelAttribute<u32>(ao0, 304, 0, status));
  EXPECT_FALSE(road.board().calibration().isGroundReferenceOn());
  EXPECT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  stopAndUncommit(task);
}
TEST_F(AOBufferedTask, AGroundReferenceSetBeforeTheFirstCommitSwitchesOnAtTheStart) {
  tStatus2 status;
  nQVMHST100::tAIVerifyRoad road("PCI-7432T");
  ASSERT_TRUE(road.ready()) << road.failure();
  tRun run;
  run.groundReferenceAllowed = true;
  run.groundReferenceOn = true;
  startContinuous(road, run, status);
  ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  // Nothing has written 304 since the start, so the value set before the commit is what switched
  // the reference on.
  EXPECT_TRUE(road.board().calibration().isGroundReferenceOn());
  nQVMTSK100::tTask& task = road.task();
  // A reference that was switched on by the start must still follow later writes of the running
  // task.
  EXPECT_TRUE(task.setChannelAttribute<u32>(nQVMHST100::nAOTask::outputChannel(0), 304, 0, status));
  EXPECT_FALSE(road.board().calibration().isGroundReferenceOn());
  EXPECT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  stopAndUncommit(task);
}

TEST_F(AOBufferedTask, ASampleClockWithoutBufferLatchesOneWritePerUpdate) {
  tStatus2 status;
  nQVMHST100::tAIVerifyRoad road("PCI-7566T");
  ASSERT_TRUE(road.ready()) << road.failure();
  nQVMTSK100::tTask& task = road.task();
  startWithoutBuffer(road, status);
  ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  nQVMTSK100::tOutputWriter writer(task, status);
  // Each pass writes one pair and then lets exactly one period of the 1 kHz clock go by, so an
  // update falls between two writes. Channel 0 gets 1, 2 and 3 V, channel 1 the same values
  // negated, and the last pair is what the outputs hold at the end.
  for (u32 k = 0; k < 3; ++k) {
    const f64 values[2] = {1.0 + k, -1.0 - k};
    writer.write(values, 2, status);
    clock.advance(1 * kMs);
  }
  ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  std::vector<u64> updates;
  for (const nTarnEmu::tDACWrite& w : road.board().dacLog())
    if (w.update && w.dac == 0) updates.push_back(w.update);
  EXPECT_EQ(updates.size(), 3u);  // one write a period, each taken by the next update
  EXPECT_NEAR(road.board().aoVoltage(0), 3.0, 0.01);
  EXPECT_NEAR(road.board().aoVoltage(1), -3.0, 0.01);
  stopAndUncommit(task);
}

TEST_F(AOBufferedTask, WaitsForTheNextSampleClockComeBackInTimeAndLate) {
  tStatus2 status;
  nQVMHST100::tAIVerifyRoad road("PCI-7566T");
  ASSERT_TRUE(road.ready()) << road.failure();
  nQVMTSK100::tTask& task = road.task();
  startWithoutBuffer(road, status);
  ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  nQVMEL200::iWaitForNextSampleClockExpert* wait = nullptr;
  // The index of the wait expert isn't known here, so the first eight are tried until one is
  // found. Each try has its own status, which keeps an error from an empty index out of the test's
  // status.
  for (std::size_t e = 0; !wait && e < 8; ++e) {
    tStatus2 look;
    wait = task.getWaitExpert(look, e);
  }
  ASSERT_NE(wait, nullptr);
  // 7 is a value the test never expects, so a wait that leaves late unwritten is noticed.
  u32 late = 7;
  // This first wait brings the test into step with the clock. Without it, the time measured for
  // the next wait could be any part of a period.
  wait->wait(10.0, &late, status);  // the first update
  EXPECT_EQ(late, 0u);
  const u64 t0 = clock.nowNanoseconds();
  wait->wait(10.0, &late, status);
  EXPECT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  EXPECT_EQ(late, 0u);
  // From one update to the next is 1 ms at 1 kHz. The bounds of 0.9 ms and 1.02 ms rule out a wait
  // that returns at once as well as one that skips an update.
  EXPECT_GT(clock.nowNanoseconds() - t0, 900'000u);
  EXPECT_LT(clock.nowNanoseconds() - t0, 1 * kMs + 20'000);
  clock.advance(3 * kMs);  // two updates pass unseen
  wait->wait(10.0, &late, status);
  EXPECT_EQ(late, 1u);
  // Being late is reported as a positive code, a warning, and stays in status. The timeout below
  // is therefore checked with a fresh one.
  EXPECT_EQ(status.getCode(), 209792) << nQVMHST100::statusText(status);
  tStatus2 timedOut;
  u32 never = 7;
  // A timeout of 0 leaves no time for another update to arrive, so the wait has to give up with
  // the timeout error.
  wait->wait(0.0, &never, timedOut);
  EXPECT_EQ(timedOut.getCode(), -200010) << nQVMHST100::statusText(timedOut);
  stopAndUncommit(task);
}
}  // namespace
