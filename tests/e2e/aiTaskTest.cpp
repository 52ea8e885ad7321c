// An analog-input task end to end: built and verified through the task layer on an emulated board,
// run by the task's runtime on the virtual clock, read in volts through the channels' input
// expressions.
#include <gtest/gtest.h>

#include <cmath>

#include "emulator/tAIFrontEnd.h"
#include "emulator/tAnalogTriggerCircuit.h"
#include "emulator/tKernelCompanion.h"
#include "framework/host/statusText.h"
#include "framework/host/tAIVerifyRoad.h"
#include "framework/os/loader.h"
#include "framework/pal/clock.h"
#include "framework/pal/memory.h"
#include "framework/pal/tPALSysInfo.h"
#include "framework/streams/iBufferInputStream.h"
#include "framework/task/tTaskRun.h"
#include "framework/os/loader.h"
#include "framework/pal/memory.h"
#include "tools/travex/readingTolerance.h"

namespace {
using nQVMDBG100::tStatus2;
using namespace nQVMHST100::nAIAttributes;

constexpr f64 kInputs[3] = {1.25, -3.5, 7.0};
// How near a reading of the road's board comes to its input on the first channel's range.
f64 resolution(nQVMHST100::tAIVerifyRoad& r) {
  return nTravex::aiTolerance(r.board().model(), r.channel<f64>(0, kRangeHigh));
}

// Seconds from `from` to `to`.
f64 secondsBetween(const nQVPAL100::tSSTimeAbsolute& from, const nQVPAL100::tSSTimeAbsolute& to) {
  return nQVPAL100::toSeconds(to - from);
}

class AITask : public testing::Test {
 protected:
  void SetUp() override {
    library = nQVOS::loadLibrary(QV_LIBRARY_PATH);
    ASSERT_NE(library, nullptr);
  }
  void TearDown() override {
    nQVPAL100::memClearFault();
    nQVOS::freeLibrary(library);
  }
  // A road on `model` with Dev1/ai0 to ai<channels - 1> and the inputs set.
  std::unique_ptr<nQVMHST100::tAIVerifyRoad> road(const char* model, u32 channels, tStatus2& status) {
    auto r = std::make_unique<nQVMHST100::tAIVerifyRoad>(model);
    EXPECT_TRUE(r->ready()) << r->failure();
    if (!r->ready()) return nullptr;
    for (u32 i = 0; i < channels; ++i) r->board().setInputVoltage(i, kInputs[i % 3]);
    r->addChannels(channels, status);
    return r;
  }
  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock use{clock};
  nQVOS::tModule* library = nullptr;
};

TEST_F(AITask, AFiniteBufferedTaskReadsExactlyItsScansInVolts) {
  for (i32 mechanism : {kDMA, kInterrupts}) {
    SCOPED_TRACE(mechanism);
    tStatus2 status;
    auto r = road("PCI-7566T", 3, status);
    ASSERT_NE(r, nullptr);
    r->sampleClock(1000.0, kFinite, 100, status);
    r->setOnChannels<i32>(kTransferMechanism, mechanism, status);
    r->task().verify(status);
    ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    nQVMTSK100::tTaskRun run(r->task());
    run.commit(status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    nQVPAL100::tVector<u8> raw;
    const u64 before = clock.nowNanoseconds();
    ASSERT_EQ(run.readRaw(100, 1000, raw, status), 100u) << nQVMHST100::statusText(status);
    EXPECT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    EXPECT_NEAR(static_cast<f64>(clock.nowNanoseconds() - before), 0.1e9, 2e6);
    EXPECT_NEAR(run.getSampleIntervalSeconds(), 1e-3, 1e-12);
    // Volts are the channels' scaling of their codes, within the board's uncalibrated error.
    const u32 width = run.getScanBytes();
    ASSERT_EQ(width, 6u);
    for (u32 s = 0; s < 100; ++s) {
      for (u32 c = 0; c < 3; ++c) {
        tStatus2 scaling;
        const f64 v = run.scaleScan(c, raw.data() + s * width, scaling);
        ASSERT_EQ(scaling.getCode(), 0);
        ASSERT_NEAR(v, kInputs[c], resolution(*r)) << s << " " << c;
      }
    }
    nQVPAL100::tVector<u8> more;
    EXPECT_EQ(run.readRaw(1, 100, more, status), 0u);
    EXPECT_EQ(status.getCode(), nQVMSRL100::kStatusReadTimeout);
    tStatus2 down;
    run.stop(down);
    run.uncommit(down);
    EXPECT_EQ(down.getCode(), 0) << nQVMHST100::statusText(down);
    EXPECT_FALSE(r->board().hasInterruptHandler());
  }
}

// The highest sample rate of the task as a first verification settles it, then the task at it.
f64 atMaximumRate(nQVMHST100::tAIVerifyRoad& r, tStatus2& status) {
  r.sampleClock(1000.0, kContinuous, 1000, status);
  r.task().verify(status);
  const f64 rate = r.timing<f64>(kMaxSampleRate);
  r.sampleClock(rate, kContinuous, 1000, status);
  return rate;
}

TEST_F(AITask, AContinuousTaskAtTheHighestRateKeepsUpForAVirtualSecond) {
  for (const char* model : {"PCI-7566T", "PCI-7351T"}) {
    SCOPED_TRACE(model);
    tStatus2 status;
    auto r = road(model, 1, status);
    ASSERT_NE(r, nullptr);
    const f64 rate = atMaximumRate(*r, status);
    r->task().setDeviceAttribute<u64>(kBufferSize, static_cast<u64>(rate), status);
    r->task().verify(status);
    ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    ASSERT_GT(rate, 1000.0);
    nQVMTSK100::tTaskRun run(r->task());
    run.commit(status);
    run.start(status);
    const u64 start = clock.nowNanoseconds();
    const u32 chunk = static_cast<u32>(rate / 100.0);
    u64 total = 0;
    nQVPAL100::tVector<f64> volts;
    for (u32 k = 0; k < 100 && status.isNotFatal(); ++k) {
      const u32 n = run.readVolts(chunk, 1000, volts, status);
      total += n;
      for (u32 i = 0; i < n; ++i) ASSERT_NEAR(volts[i], kInputs[0], resolution(*r));
    }
    EXPECT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    EXPECT_EQ(total, u64(chunk) * 100);
    EXPECT_LE(static_cast<f64>(clock.nowNanoseconds() - start), 1.01e9);
    EXPECT_NEAR(run.getSampleIntervalSeconds(), 1.0 / rate, 1e-9);
  }
}

TEST_F(AITask, AReaderThatPausesLongerThanTheBufferOverflowsOrGetsTheNewestScans) {
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite);
    tStatus2 status;
    auto r = road("PCI-7566T", 1, status);
    ASSERT_NE(r, nullptr);
    r->sampleClock(10000.0, kContinuous, 1000, status);
    r->task().setDeviceAttribute<u64>(kBufferSize, 1000, status);  // 0.1 s
    r->task().setDeviceAttribute<i32>(4625, overwrite ? 10252 : 10159, status);
    r->task().verify(status);
    ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    nQVMTSK100::tTaskRun run(r->task());
    run.commit(status);
    run.start(status);
    clock.advance(300'000'000);
    r->board().setInputVoltage(0, -2.0);  // the scans so far measured 1.25 V
    clock.advance(200'000'000);
    nQVPAL100::tVector<f64> volts;
    const u32 n = run.readVolts(500, 1000, volts, status);
    if (!overwrite) {
      EXPECT_EQ(n, 0u);
      EXPECT_EQ(status.getCode(), -200279);
      continue;
    }
    EXPECT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    ASSERT_EQ(n, 500u);
    for (u32 i = 0; i < n; ++i) ASSERT_NEAR(volts[i], -2.0, resolution(*r)) << i;
  }
}

// The buffer the library sizes for a continuous task at 5 MS/s holds 0.2 s and may be overwritten:
// a reader that falls further behind loses its oldest scans. The same sizing at 10 kS/s holds 1 s;
// a reader 1.5 s late reads the newest scans, or overflows where overwriting is not allowed. Scans
// the board lost to its lag limit (an emulation slower than its clock) overflow its FIFO, and the
// next read reports it.
TEST_F(AITask, AReaderLaterThanTheBufferOrABoardLaterThanItsClockGetsItsOverflow) {
  {
    tStatus2 status;
    auto r = road("PCI-7562T", 1, status);
    ASSERT_NE(r, nullptr);
    r->sampleClock(5e6, kContinuous, 1000, status);
    r->task().verify(status);  // warns: the rate is above the board's converter
    ASSERT_TRUE(status.isNotFatal()) << nQVMHST100::statusText(status);
    EXPECT_EQ(r->device<u64>(kBufferSize), 1'000'000u);
    EXPECT_EQ(r->device<i32>(4625), 10252);
  }
  enum tCase { kOverwrite, kNoOverwrite, kLagLimited };
  for (tCase c : {kOverwrite, kNoOverwrite, kLagLimited}) {
    SCOPED_TRACE(c);
    tStatus2 status;
    auto r = road("PCI-7566T", 1, status);
    ASSERT_NE(r, nullptr);
    r->sampleClock(10000.0, kContinuous, 1000, status);
    if (c == kNoOverwrite) r->task().setDeviceAttribute<i32>(4625, 10159, status);
    r->task().verify(status);
    ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    ASSERT_EQ(r->device<u64>(kBufferSize), 10'000u);
    nQVMTSK100::tTaskRun run(r->task());
    run.commit(status);
    run.start(status);
    nQVPAL100::tVector<f64> volts;
    ASSERT_EQ(run.readVolts(1000, 1000, volts, status), 1000u) << nQVMHST100::statusText(status);
    if (c == kLagLimited) {
      clock.advance(50'000'000);
      r->board().runEngine(10'000'000);
    } else {
      // The buffer keeps the last second: from 0.6 s on, all after the input changed.
      clock.advance(400'000'000);
      r->board().setInputVoltage(0, -2.0);  // the scans so far measured 1.25 V
      clock.advance(1'100'000'000);
    }
    const u32 n = run.readVolts(1000, 1000, volts, status);
    if (c != kOverwrite) {
      EXPECT_EQ(n, 0u);
      EXPECT_EQ(status.getCode(), -200279);
      continue;
    }
    EXPECT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    ASSERT_EQ(n, 1000u);
    for (u32 i = 0; i < n; ++i) ASSERT_NEAR(volts[i], -2.0, 0.05) << i;
  }
}

TEST_F(AITask, SoftwareTimedReadsAreStampedNowWithoutAnInterval) {
  tStatus2 status;
  auto r = road("PCI-7566T", 3, status);
  ASSERT_NE(r, nullptr);
  nTarnEmu::tKernelCompanion companion;
  companion.addBoard(r->board());
  r->onDemand(status);
  r->task().verify(status);
  {
    nQVMTSK100::tTaskRun run(r->task());
    run.commit(status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    for (u32 k = 0; k < 3; ++k) {
      clock.advance(7'000'000);
      i32 code = 0;
      const nQVPAL100::tSSTimeAbsolute now = nQVPAL100::tPALSysInfo::getTime(&code);
      nQVPAL100::tVector<f64> volts;
      ASSERT_EQ(run.readVolts(1, 1000, volts, status), 1u) << nQVMHST100::statusText(status);
      for (u32 c = 0; c < 3; ++c) EXPECT_NEAR(volts[c], kInputs[c], resolution(*r));
      const f64 late = secondsBetween(now, run.getStartTime());
      EXPECT_GE(late, 0.0);
      EXPECT_LT(late, 1e-3);
      EXPECT_EQ(run.getSampleIntervalSeconds(), 0.0);
    }
    EXPECT_TRUE(companion.device(r->board())->hasTaskTap());
    EXPECT_EQ(companion.device(r->board())->taskTap().counts, (std::vector<u32>{3}));
  }
  companion.removeBoard(r->board());
}

TEST_F(AITask, HardwareTimedDMAReadsWithoutABufferComeFromTheCompanionsRing) {
  tStatus2 status;
  auto r = road("PCI-7432T", 2, status);
  ASSERT_NE(r, nullptr);
  nTarnEmu::tKernelCompanion companion;
  nTarnEmu::tCompanionDevice& device = companion.addBoard(r->board());
  // The ring is stepped here rather than filled on the companion's thread at the task's rate.
  device.setRingOpenedHook([](nTarnEmu::tDMARing&) {});
  r->sampleClock(1000.0, kContinuous, 1000, status);
  r->task().setDeviceAttribute<u64>(kBufferSize, 0, status);
  r->setOnChannels<i32>(kTransferMechanism, kDMA, status);
  r->task().verify(status);
  ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  {
    nQVMTSK100::tTaskRun run(r->task());
    run.commit(status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    EXPECT_NEAR(device.taskScanRate(), 1000.0, 1e-9);
    ASSERT_NE(device.ring(), nullptr);
    // Each scan of the ring measures other inputs: a read gives the newest one, again after more.
    nQVPAL100::tVector<f64> volts;
    u32 scan = 0;
    for (u32 steps : {3u, 2u}) {
      SCOPED_TRACE(steps);
      for (u32 k = 0; k < steps; ++k, ++scan) {
        r->board().setInputVoltage(0, -4.0 + scan);
        r->board().setInputVoltage(1, 6.0 - 2.0 * scan);
        ASSERT_EQ(device.ring()->step(1), 1u) << scan;
      }
      ASSERT_EQ(run.readVolts(1, 1000, volts, status), 1u) << nQVMHST100::statusText(status);
      EXPECT_NEAR(volts[0], -4.0 + (scan - 1), resolution(*r));
      EXPECT_NEAR(volts[1], 6.0 - 2.0 * (scan - 1), resolution(*r));
    }
  }
  companion.removeBoard(r->board());
}

TEST_F(AITask, UncommittingFreesTheDeviceForASecondTask) {
  tStatus2 status;
  auto first = road("PCI-7566T", 1, status);
  ASSERT_NE(first, nullptr);
  first->sampleClock(1000.0, kFinite, 10, status);
  first->task().verify(status);
  nQVMTSK100::tTaskRun one(first->task());
  one.commit(status);
  ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  // A second task on the same device, while the first holds it.
  nQVMTSK100::tTask second(&first->host().store(), status);
  second.addChannel(nQVMHST100::tAIVerifyRoad::channelName(1), status);
  second.setTimingAttribute<i32>(kSampleTimingType, kSampleClock, status);
  second.setTimingAttribute<f64>(kSampleRate, 1000.0, status);
  second.setTimingAttribute<u64>(kSamplesPerChannel, 10, status);
  second.verify(status);
  ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  nQVMTSK100::tTaskRun two(second);
  tStatus2 refused;
  two.commit(refused);
  EXPECT_EQ(refused.getCode(), -88708);
  EXPECT_FALSE(two.isCommitted());
  tStatus2 down;
  one.uncommit(down);
  EXPECT_EQ(down.getCode(), 0);
  two.commit(status);
  EXPECT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  two.start(status);
  nQVPAL100::tVector<u8> raw;
  EXPECT_EQ(two.readRaw(10, 1000, raw, status), 10u) << nQVMHST100::statusText(status);
}
// Start triggers through the task on the PCI-7432T: a finite task at 1 kHz, its start trigger an
// analog edge on PFI0 or a digital edge on PFI5 (attributes of the AI timing expert).
constexpr u32 kStartType = 5011, kStartDigitalSource = 5127, kStartDigitalEdge = 5124;
constexpr u32 kStartAnalogSource = 5016, kStartSlope = 5015, kStartLevel = 5014;
constexpr i32 kAnalogEdge = 10099, kDigitalEdge = 10150, kRising = 10280, kFalling = 10171;
constexpr u64 kStep = 100'000;  // ns between the test's input changes

nQVMEL200::tWideString terminal(const char16_t* name) { return nQVMEL200::tWideString(nQVPAL100::tWString(name)); }

TEST_F(AITask, AnAnalogStartTriggerHoldsTheTaskUntilTheInputRisesThroughTheLevel) {
  constexpr f64 kLevel = 2.0;
  for (bool crosses : {true, false}) {
    SCOPED_TRACE(crosses);
    tStatus2 status;
    auto r = road("PCI-7432T", 1, status);
    ASSERT_NE(r, nullptr);
    nTarnEmu::tAnalogTriggerCircuit& circuit = *r->board().analogTrigger();
    // PFI0 and ai0 see one input rising 0.1 V a millisecond from -1 V (through the level at 30 ms),
    // or one that stays below it.
    auto input = [&](u64 ns) { return crosses ? -1.0 + static_cast<f64>(ns) * 1e-7 : -1.0 + static_cast<f64>(ns) * 1e-8; };
    auto drive = [&](f64 v) {
      r->board().setInputVoltage(0, v);
      circuit.setPFI0Voltage(v);
    };
    drive(input(0));
    r->sampleClock(1000.0, kFinite, 50, status);
    r->task().setTimingAttribute<i32>(kStartType, kAnalogEdge, status);
    r->task().setTimingAttribute<nQVMEL200::tWideString>(kStartAnalogSource, terminal(u"PFI0"), status);
    r->task().setTimingAttribute<i32>(kStartSlope, kRising, status);
    r->task().setTimingAttribute<f64>(kStartLevel, kLevel, status);
    r->task().verify(status);
    ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    nQVMTSK100::tTaskRun run(r->task());
    run.commit(status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    const u64 t0 = clock.nowNanoseconds();
    i32 code = 0;
    const nQVPAL100::tSSTimeAbsolute started = nQVPAL100::tPALSysInfo::getTime(&code);
    u64 crossing = 0, running = 0;  // when the input reached the level, when the engine started
    // Up to 60 ms past the crossing (the 50 scans); 100 ms when it never comes.
    for (u64 t = kStep; crossing ? t < crossing + 60'000'000 : t <= 100'000'000; t += kStep) {
      clock.advance(kStep);
      if (!crossing) {
        ASSERT_EQ(r->board().engineScans(), 0u) << t;
      }
      drive(input(t));
      if (!crossing && input(t) >= kLevel) crossing = t;
      if (!running && r->board().isEngineRunning()) running = t;
    }
    nQVPAL100::tVector<f64> volts;
    if (!crosses) {
      EXPECT_EQ(crossing, 0u);
      EXPECT_EQ(run.readVolts(50, 100, volts, status), 0u);
      EXPECT_EQ(status.getCode(), nQVMSRL100::kStatusReadTimeout);
      EXPECT_FALSE(r->board().isEngineRunning());
      continue;
    }
    EXPECT_NEAR(static_cast<f64>(crossing), 30e6, 2.0 * kStep);
    ASSERT_EQ(run.readVolts(50, 1000, volts, status), 50u) << nQVMHST100::statusText(status);
    // The first scan measures the input at the crossing, each next one a millisecond later.
    EXPECT_GE(volts[0], kLevel - 0.05);
    for (u32 i = 0; i < 50; ++i) ASSERT_NEAR(volts[i], kLevel + 0.1 * i, 0.05) << i;
    EXPECT_GE(clock.nowNanoseconds() - t0, crossing);
    // Stamped from the trigger (at the crossing, give or take the comparator's step), not from the
    // task's start.
    EXPECT_GE(running, crossing);
    EXPECT_LE(running, crossing + kStep);
    EXPECT_NEAR(secondsBetween(started, run.getStartTime()), static_cast<f64>(running) * 1e-9, 1e-6);
    EXPECT_NEAR(run.getSampleIntervalSeconds(), 1e-3, 1e-12);
  }
}

TEST_F(AITask, ADigitalStartTriggerStartsOnTheEdgeOfItsPFILine) {
  for (i32 edge : {kRising, kFalling}) {
    SCOPED_TRACE(edge);
    tStatus2 status;
    auto r = road("PCI-7432T", 1, status);
    ASSERT_NE(r, nullptr);
    const bool active = edge == kRising;  // the line's level after the trigger's edge
    r->board().setPFILevel(5, active);
    r->board().setInputVoltage(0, -3.0);
    r->sampleClock(1000.0, kFinite, 20, status);
    r->task().setTimingAttribute<i32>(kStartType, kDigitalEdge, status);
    r->task().setTimingAttribute<nQVMEL200::tWideString>(kStartDigitalSource, terminal(u"PFI5"), status);
    r->task().setTimingAttribute<i32>(kStartDigitalEdge, edge, status);
    r->task().verify(status);
    ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    nQVMTSK100::tTaskRun run(r->task());
    run.commit(status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    // The level found at the start and the other edge leave it waiting.
    clock.advance(10'000'000);
    r->board().setPFILevel(5, !active);
    r->board().setPFILevel(4, true);
    nQVPAL100::tVector<f64> volts;
    EXPECT_EQ(run.readVolts(20, 50, volts, status), 0u);
    EXPECT_EQ(status.getCode(), nQVMSRL100::kStatusReadTimeout);
    EXPECT_EQ(r->board().engineScans(), 0u);
    // The edge: every scan after it measures the input set then.
    tStatus2 reading;
    r->board().setPFILevel(5, active);
    r->board().setInputVoltage(0, 4.0);
    ASSERT_EQ(run.readVolts(20, 1000, volts, reading), 20u) << nQVMHST100::statusText(reading);
    for (u32 i = 0; i < 20; ++i) ASSERT_NEAR(volts[i], 4.0, resolution(*r)) << i;
  }
}
}  // namespace
