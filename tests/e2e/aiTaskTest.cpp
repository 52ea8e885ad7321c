// An analog-input task end to end: built and verified through the task layer on an emulated board,
// run by the task's runtime on the virtual clock, read in volts through the channels' input
// expressions.
#include <gtest/gtest.h>

#include <cmath>

#include "emulator/tAIFrontEnd.h"
#include "framework/pal/clock.h"
#include "framework/streams/iBufferInputStream.h"
#include "framework/task/tTaskRun.h"
#include "tools/travex/aiVerifyRoad.h"
#include "framework/os/loader.h"
#include "framework/pal/memory.h"
#include "tools/travex/statusText.h"

namespace {
using nQVMDBG100::tStatus2;
using namespace nTravex::nAIAttributes;

constexpr f64 kInputs[3] = {1.25, -3.5, 7.0};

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
  std::unique_ptr<nTravex::tAIVerifyRoad> road(const char* model, u32 channels, tStatus2& status) {
    auto r = std::make_unique<nTravex::tAIVerifyRoad>(model);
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
    ASSERT_EQ(status.getCode(), 0) << nTravex::statusText(status);
    nQVMTSK100::tTaskRun run(r->task());
    run.commit(status);
    run.start(status);
    ASSERT_EQ(status.getCode(), 0) << nTravex::statusText(status);
    nQVPAL100::tVector<u8> raw;
    const u64 before = clock.nowNanoseconds();
    ASSERT_EQ(run.readRaw(100, 1000, raw, status), 100u) << nTravex::statusText(status);
    EXPECT_EQ(status.getCode(), 0) << nTravex::statusText(status);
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
        ASSERT_NEAR(v, kInputs[c], 0.05) << s << " " << c;
      }
    }
    nQVPAL100::tVector<u8> more;
    EXPECT_EQ(run.readRaw(1, 100, more, status), 0u);
    EXPECT_EQ(status.getCode(), nQVMSRL100::kStatusReadTimeout);
    tStatus2 down;
    run.stop(down);
    run.uncommit(down);
    EXPECT_EQ(down.getCode(), 0) << nTravex::statusText(down);
    EXPECT_FALSE(r->board().hasInterruptHandler());
  }
}
}  // namespace
