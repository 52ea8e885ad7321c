// An analog-input task changed while it runs, single-point waits and a routed start trigger, end to
// end on emulated boards and the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "emulator/tKernelCompanion.h"
#include "framework/host/statusText.h"
#include "framework/host/tAIVerifyRoad.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/os/loader.h"
#include "framework/pal/clock.h"
#include "framework/pal/memory.h"
#include "framework/task/tTaskRun.h"
#include "framework/os/loader.h"
#include "tools/travex/readingTolerance.h"

namespace {
using nQVMDBG100::tStatus2;
using namespace nQVMHST100::nAIAttributes;

class AITaskRunning : public testing::Test {
 protected:
  void SetUp() override {
    library = nQVOS::loadLibrary(QV_LIBRARY_PATH);
    ASSERT_NE(library, nullptr);
  }
  void TearDown() override {
    nQVPAL100::memClearFault();
    nQVOS::freeLibrary(library);
  }
  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock use{clock};
  nQVOS::tModule* library = nullptr;
};

// A continuous one-channel task on `model` at 1 kHz, ai0 at 1.25 V and ai1 at -3.5 V, started.
struct tRunning {
  explicit tRunning(const char* model) : road(model) {
    EXPECT_TRUE(road.ready()) << road.failure();
    if (!road.ready()) return;
    road.board().setInputVoltage(0, 1.25);
    road.board().setInputVoltage(1, -3.5);
    road.addChannels(1, status);
    road.sampleClock(1000.0, kContinuous, 1000, status);
    road.task().verify(status);
    run = std::make_unique<nQVMTSK100::tTaskRun>(road.task());
    run->commit(status);
    run->start(status);
  }
  // The raw code of the last of `scans` scans read now.
  i32 lastCode(u32 scans) {
    nQVPAL100::tVector<u8> raw;
    EXPECT_EQ(run->readRaw(scans, 1000, raw, status), scans) << nQVMHST100::statusText(status);
    if (raw.size() < 2) return 0;
    return static_cast<i16>(static_cast<u16>(raw[raw.size() - 2] | raw[raw.size() - 1] << 8));
  }
  f64 lastVolts(u32 scans) {
    nQVPAL100::tVector<f64> volts;
    EXPECT_EQ(run->readVolts(scans, 1000, volts, status), scans) << nQVMHST100::statusText(status);
    return volts.empty() ? 0.0 : volts[volts.size() - 1];
  }
  f64 high() { return road.channel<f64>(0, kRangeHigh); }
  tStatus2 status;
  nQVMHST100::tAIVerifyRoad road;
  std::unique_ptr<nQVMTSK100::tTaskRun> run;
};

constexpr u32 kPhysicalChannel = 6389;
using tChannelName = nQVTVXS100::tCaseInsensitiveBasicString;

TEST_F(AITaskRunning, ARangeOrPhysicalChannelChangeReachesTheRunningFrontEnd) {
  tRunning t("PCI-7566T");
  ASSERT_EQ(t.status.getCode(), 0) << nQVMHST100::statusText(t.status);
  const auto name = nQVMHST100::tAIVerifyRoad::channelName(0);
  const i32 before = t.lastCode(10);
  const f64 wide = t.high();
  t.road.task().setChannelAttribute<f64>(name, kRangeLow, -1.5, t.status);
  t.road.task().setChannelAttribute<f64>(name, kRangeHigh, 1.5, t.status);
  ASSERT_EQ(t.status.getCode(), 0) << nQVMHST100::statusText(t.status);
  const f64 narrow = t.high();
  ASSERT_LT(narrow, wide);
  ASSERT_GE(narrow, 1.5);
  // The next scans are converted in the narrower interval: the same volts give a larger code.
  EXPECT_NEAR(static_cast<f64>(t.lastCode(10)), before * wide / narrow, 0.02 * before * wide / narrow);

  t.road.task().setChannelAttribute<tChannelName>(name, kPhysicalChannel, tChannelName(u"Dev1/ai1"), t.status);
  ASSERT_EQ(t.status.getCode(), 0) << nQVMHST100::statusText(t.status);
  EXPECT_NEAR(static_cast<f64>(t.lastCode(10)), -3.5 / 1.25 * before * wide / narrow, 0.02 * 4 * before);
}

// Scans converted before a running change and read after it keep the old interval's volts; those
// converted after it take the new one's, for a range change, two of them between reads, and a move
// to another physical channel.
namespace {
void narrowTo(tRunning& t, f64 high) {
  const auto channel = nQVMHST100::tAIVerifyRoad::channelName(0);
  t.road.task().setChannelAttribute<f64>(channel, kRangeLow, -high, t.status);
  t.road.task().setChannelAttribute<f64>(channel, kRangeHigh, high, t.status);
}
}  // namespace

TEST_F(AITaskRunning, EveryScanIsReadInTheIntervalItWasConvertedIn) {
  const struct {
    const char* what;
    void (*change)(tRunning&, nQVPAL100::tVirtualClock&);
    f64 after;
  } cases[] = {
      {"range", [](tRunning& t, nQVPAL100::tVirtualClock&) { narrowTo(t, 0.5); }, 0.3},
      {"two ranges",
       [](tRunning& t, nQVPAL100::tVirtualClock& clock) {
         narrowTo(t, 0.5);
         clock.advance(10'000'000);
         narrowTo(t, 1.0);
       },
       0.3},
      {"range, then physical channel",
       [](tRunning& t, nQVPAL100::tVirtualClock&) {
         narrowTo(t, 0.5);
         t.road.task().setChannelAttribute<tChannelName>(nQVMHST100::tAIVerifyRoad::channelName(0), kPhysicalChannel,
                                                         tChannelName(u"Dev1/ai1"), t.status);
       },
       -0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tRunning t("PCI-7566T");
    ASSERT_EQ(t.status.getCode(), 0) << nQVMHST100::statusText(t.status);
    t.road.board().setInputVoltage(0, 0.3);
    t.road.board().setInputVoltage(1, -0.2);
    t.lastVolts(5);
    const f64 wide = t.high();
    clock.advance(20'000'000);  // 20 scans converted in the wide interval, not read yet
    c.change(t, clock);
    ASSERT_EQ(t.status.getCode(), 0) << nQVMHST100::statusText(t.status);
    ASSERT_LT(t.high(), wide);
    clock.advance(20'000'000);
    nQVPAL100::tVector<f64> volts;
    const u32 n = t.run->readVolts(40, 1000, volts, t.status);
    ASSERT_EQ(n, 40u) << nQVMHST100::statusText(t.status);
    const f64 lsbWide = 2 * wide / 65536.0;
    // The scans before the change, then those after it (the same volts where only the range changed).
    u32 before = 0;
    while (before < n && std::abs(volts[before] - 0.3) < 10 * lsbWide) ++before;
    if (c.after != 0.3) {
      EXPECT_GE(before, 19u);
      EXPECT_LE(before, 21u);
    }
    for (u32 s = before; s < n; ++s) EXPECT_NEAR(volts[s], c.after, 0.002) << "scan " << s;
    EXPECT_NEAR(t.lastVolts(5), c.after, 0.002);
  }
}

TEST_F(AITaskRunning, ABoardWithoutRunningChangesRefusesThem) {
  tRunning t("KLT-7610T");
  ASSERT_EQ(t.status.getCode(), 0) << nQVMHST100::statusText(t.status);
  const auto name = nQVMHST100::tAIVerifyRoad::channelName(0);
  const f64 volts = t.lastVolts(10);
  EXPECT_NEAR(volts, 1.25, nTravex::aiTolerance(t.road.board().model(), t.high()));
  const f64 high = t.high();
  tStatus2 range;
  t.road.task().setChannelAttribute<f64>(name, kRangeHigh, 1.5, range);
  EXPECT_EQ(range.getCode(), -200557);
  EXPECT_EQ(t.high(), high);
  tStatus2 channel;
  t.road.task().setChannelAttribute<tChannelName>(name, kPhysicalChannel, tChannelName(u"Dev1/ai1"), channel);
  EXPECT_EQ(channel.getCode(), -200452);
  // The task runs on as it was.
  EXPECT_NEAR(t.lastVolts(10), 1.25, nTravex::aiTolerance(t.road.board().model(), t.high()));
  EXPECT_EQ(t.status.getCode(), 0) << nQVMHST100::statusText(t.status);
}
TEST_F(AITaskRunning, ASinglePointWaitReturnsAtTheNextSampleClockAndALateOneIsWarned) {
  tStatus2 status;
  nQVMHST100::tAIVerifyRoad r("PCI-7566T");
  ASSERT_TRUE(r.ready()) << r.failure();
  nTarnEmu::tKernelCompanion companion;
  companion.addBoard(r.board());
  r.addChannels(1, status);
  r.sampleClock(1000.0, kHardwareTimedSinglePoint, 1, status);
  r.task().verify(status);
  nQVMTSK100::tTaskRun run(r.task());
  run.commit(status);
  run.start(status);
  ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  u64 before = clock.nowNanoseconds();
  for (u32 k = 0; k < 3; ++k) {
    u32 late = 2;
    run.waitForNextSampleClock(1.0, &late, status);
    ASSERT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
    EXPECT_EQ(late, 0u);
    const u64 now = clock.nowNanoseconds();
    EXPECT_LE(now - before, 1'000'000u + 1000u) << k;
    EXPECT_GT(now, before) << k;
    before = now;
  }
  // A reader that comes back after more than one period is told it is late.
  clock.advance(3'500'000);
  u32 late = 0;
  run.waitForNextSampleClock(1.0, &late, status);
  EXPECT_EQ(status.getCode(), 209792) << nQVMHST100::statusText(status);
  EXPECT_EQ(late, 1u);
  tStatus2 down;
  run.stop(down);
  run.uncommit(down);
  EXPECT_EQ(down.getCode(), 0) << nQVMHST100::statusText(down);
  companion.removeBoard(r.board());
}
}  // namespace
