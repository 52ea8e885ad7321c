// A buffered, hardware-timed analog-output task end to end: built and verified through the task
// layer with the AO experts its channel records name, run by the task's runtime and the framework's
// AO supervisors on an emulated board's update engine, on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "emulator/tCalibrationCircuit.h"
#include "framework/os/loader.h"
#include "framework/pal/clock.h"
#include "framework/pal/memory.h"
#include "framework/task/tOutputWriter.h"
#include "tools/travex/aoTaskRoad.h"
#include "tools/travex/statusText.h"

namespace {
using nQVMDBG100::tStatus2;
using namespace nTravex::nAIAttributes;
constexpr u32 kBufferSize = 6253;
constexpr u32 kMs = 1'000'000;
constexpr u32 kAOTransferMechanism = 308;
constexpr i32 kStreamMechanism = 10204;
constexpr u32 kGroundReferenceAllowed = 6192;

class AOBufferedTask : public testing::Test {
 protected:
  void SetUp() override {
    library = nQVOS::loadLibrary(QV_LIBRARY_PATH);
    ASSERT_NE(library, nullptr);
  }
  void TearDown() override {
    nQVPAL100::memClearFault();
    nQVOS::freeLibrary(library);
  }
  void runFinite(const char* model, bool stream);
  // A continuous task regenerating 100 aggregates on the road's board, committed, written and
  // started; the stream chosen and 6192 set as asked.
  void startContinuous(nTravex::tAIVerifyRoad& road, tStatus2& status, bool stream = false,
                       bool groundReference = false) {
    nQVMTSK100::tTask& task = road.task();
    task.getManager().setManagerKind(nTravex::nAOTask::kDACWriterKind);
    for (u32 k = 0; k < 2; ++k) task.addChannel(nTravex::nAOTask::outputChannel(k), status);
    if (stream) road.setOnChannels<i32>(kAOTransferMechanism, kStreamMechanism, status);
    if (groundReference) road.setOnChannels<u32>(kGroundReferenceAllowed, 1, status);
    nTravex::nAOTask::setOutputLimits(road, 10.0, status);
    road.sampleClock(1000.0, kContinuous, 100, status);
    task.setDeviceAttribute<u64>(kBufferSize, 100, status);
    task.verify(status);
    nQVMTSK100::runPhase(task, nQVMTSK100::tPhase::commit, status);
    nQVMTSK100::tOutputWriter writer(task, status);
    for (u32 k = 0; k < 100 && status.isNotFatal(); ++k) {
      const f64 values[2] = {sine(k), ramp(k)};
      writer.write(values, 2, status);
    }
    nQVMTSK100::runPhase(task, nQVMTSK100::tPhase::start, status);
  }
  template <class T>
  static T current(nQVMEL200::iAttribute* a) {
    auto* typed = nQVORB100::castTo<nQVMEL200::tAttribute<T>>(a);
    return typed ? typed->getCurrentValue() : T{};
  }
  static f64 sine(u32 k) { return 9.0 * std::sin(2 * M_PI * k / 250.0); }
  static f64 ramp(u32 k) { return -9.0 + 18.0 * k / 250.0; }
  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock use{clock};
  nQVOS::tModule* library = nullptr;
};

TEST_F(AOBufferedTask, AFiniteTaskProducesExactlyItsUpdatesWithinOneLSB) {
  // Without FIFO (the latch, the stream by default), with 2048 and 512 samples of FIFO (the stream
  // chosen: the DMA expert does not feed the FIFO here).
  const struct {
    const char* model;
    bool stream;
  } cases[] = {{"PCI-7566T", false}, {"PCI-7432T", true}, {"KLT-7610T", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    clock.advance(1000 * kMs);
    runFinite(c.model, c.stream);
  }
}

void AOBufferedTask::runFinite(const char* model, bool stream) {
  tStatus2 status;
  nTravex::tAIVerifyRoad road(model);
  ASSERT_TRUE(road.ready()) << road.failure();
  nQVMTSK100::tTask& task = road.task();
  task.getManager().setManagerKind(nTravex::nAOTask::kDACWriterKind);
  for (u32 k = 0; k < 2; ++k) task.addChannel(nTravex::nAOTask::outputChannel(k), status);
  nTravex::nAOTask::setOutputLimits(road, 10.0, status);
  road.sampleClock(1000.0, kFinite, 250, status);
  task.setDeviceAttribute<u64>(kBufferSize, 250, status);
  if (stream) road.setOnChannels<i32>(kAOTransferMechanism, kStreamMechanism, status);
  task.verify(status);
  ASSERT_EQ(status.getCode(), 0) << nTravex::statusText(status);
  nQVMTSK100::runPhase(task, nQVMTSK100::tPhase::commit, status);
  ASSERT_EQ(status.getCode(), 0) << nTravex::statusText(status);
  nQVMTSK100::tOutputWriter writer(task, status);
  for (u32 k = 0; k < 250 && status.isNotFatal(); ++k) {
    const f64 values[2] = {sine(k), ramp(k)};
    writer.write(values, 2, status);
  }
  ASSERT_EQ(status.getCode(), 0) << nTravex::statusText(status);
  nQVMTSK100::runPhase(task, nQVMTSK100::tPhase::start, status);
  ASSERT_EQ(status.getCode(), 0) << nTravex::statusText(status);
  clock.advance(300 * kMs);
  const nTarnEmu::tBoardModel& model = road.board().model();
  const f64 lsb = 2.0 * model.aoFullScale / std::ldexp(1.0, static_cast<int>(model.dacBits));
  // The ideal volts of a two's-complement code of the DAC's width.
  const auto codeVolts = [&](u16 code) {
    const u32 bits = model.dacBits;
    i32 v = code & ((1u << bits) - 1);
    if (v >= (1 << (bits - 1))) v -= 1 << bits;
    return v * model.aoFullScale / std::ldexp(1.0, static_cast<int>(bits - 1));
  };
  std::vector<f64> volts[2];
  for (const nTarnEmu::tDACWrite& w : road.board().dacLog())
    if (w.update) volts[w.dac].push_back(codeVolts(w.code));
  ASSERT_EQ(volts[0].size(), 250u);
  ASSERT_EQ(volts[1].size(), 250u);
  for (u32 k = 0; k < 250; ++k) {
    ASSERT_NEAR(volts[0][k], sine(k), lsb) << k;
    ASSERT_NEAR(volts[1][k], ramp(k), lsb) << k;
  }
  EXPECT_NEAR(road.board().aoVoltage(1), ramp(249), 0.01);
  tStatus2 down;
  nQVMTSK100::runPhase(task, nQVMTSK100::tPhase::stop, down);
  nQVMTSK100::runPhase(task, nQVMTSK100::tPhase::uncommit, down);
  EXPECT_EQ(down.getCode(), 0) << nTravex::statusText(down);
  EXPECT_FALSE(road.board().hasUpdateInterruptHandler());
}
TEST_F(AOBufferedTask, TheRateOfARunningTaskChangesAtTheNextUpdateUnlessTheClockRefuses) {
  tStatus2 status;
  nTravex::tAIVerifyRoad road("PCI-7566T");
  ASSERT_TRUE(road.ready()) << road.failure();
  startContinuous(road, status);
  ASSERT_EQ(status.getCode(), 0) << nTravex::statusText(status);
  nQVMTSK100::tTask& task = road.task();
  clock.advance(10 * kMs);
  EXPECT_EQ(road.board().updateEngineState().divisor, 20000u);
  EXPECT_TRUE(task.setTimingAttribute<f64>(kSampleRate, 3000.0, status));
  ASSERT_EQ(status.getCode(), 0) << nTravex::statusText(status);
  EXPECT_EQ(current<u32>(task.getTimingAttribute(6379, status)), 6667u);
  EXPECT_NEAR(current<f64>(task.getTimingAttribute(kSampleRate, status)), 2e7 / 6667, 1e-9);
  const u64 before = road.board().updateEngineState().updates;
  clock.advance(1 * kMs);  // the next update at the old period, then the new one
  EXPECT_EQ(road.board().updateEngineState().divisor, 6667u);
  clock.advance(10 * 333'350);
  EXPECT_EQ(road.board().updateEngineState().updates, before + 13);  // 3 in the first ms, then 10

  // A clock that refuses: 4932 keeps its value, 6379 holds the new divisor.
  road.board().setRefuseDivisorChanges(true);
  tStatus2 refused;
  EXPECT_FALSE(task.setTimingAttribute<f64>(kSampleRate, 1000.0, refused));
  EXPECT_NEAR(current<f64>(task.getTimingAttribute(kSampleRate, status)), 2e7 / 6667, 1e-9);
  EXPECT_EQ(current<u32>(task.getTimingAttribute(6379, status)), 20000u);
  EXPECT_EQ(road.board().updateEngineState().divisor, 6667u);
  tStatus2 down;
  nQVMTSK100::runPhase(task, nQVMTSK100::tPhase::stop, down);
  nQVMTSK100::runPhase(task, nQVMTSK100::tPhase::uncommit, down);
  EXPECT_EQ(down.getCode(), 0) << nTravex::statusText(down);
}

TEST_F(AOBufferedTask, TheGroundReferenceOfARunningTaskFollows304) {
  tStatus2 status;
  nTravex::tAIVerifyRoad road("PCI-7432T");
  ASSERT_TRUE(road.ready()) << road.failure();
  startContinuous(road, status, true, true);
  ASSERT_EQ(status.getCode(), 0) << nTravex::statusText(status);
  EXPECT_FALSE(road.board().calibration().isGroundReferenceOn());
  nQVMTSK100::tTask& task = road.task();
  const nQVMTSK100::tName ao0 = nTravex::nAOTask::outputChannel(0);
  EXPECT_TRUE(task.setChannelAttribute<u32>(ao0, 304, 1, status));
  ASSERT_EQ(status.getCode(), 0) << nTravex::statusText(status);
  EXPECT_TRUE(road.board().calibration().isGroundReferenceOn());
  EXPECT_TRUE(task.setChannelAttribute<u32>(ao0, 304, 0, status));
  EXPECT_FALSE(road.board().calibration().isGroundReferenceOn());
  EXPECT_EQ(status.getCode(), 0) << nTravex::statusText(status);
  tStatus2 down;
  nQVMTSK100::runPhase(task, nQVMTSK100::tPhase::stop, down);
  nQVMTSK100::runPhase(task, nQVMTSK100::tPhase::uncommit, down);
  EXPECT_EQ(down.getCode(), 0) << nTravex::statusText(down);
}
TEST_F(AOBufferedTask, ASampleClockWithoutBufferLatchesOneWritePerUpdate) {
  tStatus2 status;
  nTravex::tAIVerifyRoad road("PCI-7566T");
  ASSERT_TRUE(road.ready()) << road.failure();
  nQVMTSK100::tTask& task = road.task();
  task.getManager().setManagerKind(nTravex::nAOTask::kDACWriterKind);
  for (u32 k = 0; k < 2; ++k) task.addChannel(nTravex::nAOTask::outputChannel(k), status);
  nTravex::nAOTask::setOutputLimits(road, 10.0, status);
  road.sampleClock(1000.0, kContinuous, 1000, status);
  task.setDeviceAttribute<u64>(kBufferSize, 0, status);
  task.verify(status);
  nQVMTSK100::runPhase(task, nQVMTSK100::tPhase::commit, status);
  nQVMTSK100::runPhase(task, nQVMTSK100::tPhase::start, status);
  ASSERT_EQ(status.getCode(), 0) << nTravex::statusText(status);
  nQVMTSK100::tOutputWriter writer(task, status);
  for (u32 k = 0; k < 3; ++k) {
    const f64 values[2] = {1.0 + k, -1.0 - k};
    writer.write(values, 2, status);
    clock.advance(1 * kMs);
  }
  ASSERT_EQ(status.getCode(), 0) << nTravex::statusText(status);
  std::vector<u64> updates;
  for (const nTarnEmu::tDACWrite& w : road.board().dacLog())
    if (w.update && w.dac == 0) updates.push_back(w.update);
  EXPECT_EQ(updates.size(), 3u);  // one write a period, each taken by the next update
  EXPECT_NEAR(road.board().aoVoltage(0), 3.0, 0.01);
  EXPECT_NEAR(road.board().aoVoltage(1), -3.0, 0.01);
  tStatus2 down;
  nQVMTSK100::runPhase(task, nQVMTSK100::tPhase::stop, down);
  nQVMTSK100::runPhase(task, nQVMTSK100::tPhase::uncommit, down);
  EXPECT_EQ(down.getCode(), 0) << nTravex::statusText(down);
}
}  // namespace
