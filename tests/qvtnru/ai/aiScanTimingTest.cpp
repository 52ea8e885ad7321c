// Scan-rate arithmetic of the AI timing expert on the PCI-7351T (12 bits, 16 and 20 ticks, one
// overhead tick, 20 MHz timebase).
#include "qvtnru/ai/aiScanTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/experts/expertStatus.h"

using namespace nQVTNX100;
using nQVTNR100::f64k;

namespace {
// Checks the scan and convert timing functions against values worked out by hand in seconds, ticks
// and hertz. The fixture looks up one board descriptor and hands it, with a status, to each
// calculation that depends on the hardware. The tick, timeout and field-code functions take plain
// numbers and are tested without it. Rates and delays travel as f64k, a value with a known flag,
// and some calls write the delay back through their argument.
constexpr u32 kPCI7351T = 0x1350;
// Value-initialised, so `known` is zero; f64k{1e6, 1} is a known 1e6.
const f64k kUnset{};

class AIScanTiming : public ::testing::Test {
 protected:
  void SetUp() override {
    nQVMDBG100::tStatus2 s;
    board = nQVTNR100::findBoard(kPCI7351T, s);
    // A fatal failure in SetUp keeps the test body from running, so the tests use `board`
    // unchecked.
    ASSERT_NE(board, nullptr);
  }
  const nQVTNR100::tBoardDescriptor* board = nullptr;
  // Shared by the calls within one test. An error left here makes later calculations fail, so a
  // test that sets one does it last.
  nQVMDBG100::tStatus2 status;
};

TEST_F(AIScanTiming, BoardValuesOfThePCI7351T) {
  tAIScanBoardValues v;
  ASSERT_TRUE(readAIScanBoardValues(board, v, status));
  EXPECT_EQ(v.timebaseRate, 2e7);
  EXPECT_EQ(v.resolutionBits, 12u);
  EXPECT_EQ(v.overheadTicks, 1u);
  EXPECT_EQ(v.minDivisorOneChannel, 16u);
  EXPECT_EQ(v.minDivisorSeveralChannels, 20u);
  EXPECT_EQ(v.filterRate, nullptr);
}

TEST_F(AIScanTiming, MaximumScanRateOfTheWorkedExample) {
  EXPECT_NEAR(computeMaximumScanRate(board, 4, 1e7, kUnset, status), 1.0 / 3e-7, 1e-3);
  // Three 1 us convert periods, the 50 ns overhead tick and a 100 ns delay make 3.15 us.
  EXPECT_NEAR(computeMaximumScanRate(board, 4, 1e7, f64k{1e6, 1}, status), 1.0 / 3.15e-6, 1e-6);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(AIScanTiming, MinimumScanPeriodFlagAndIncomingError) {
  // Flag set and a convert period longer than overhead + delay: the last conversion takes q.
  EXPECT_NEAR(computeMinimumScanPeriod(board, 3, 1e-7, f64k{1e-6, 1}, status, 1), 3e-6, 1e-15);
  EXPECT_NEAR(computeMinimumScanPeriod(board, 3, 1e-7, f64k{1e-6, 1}, status, 0), 2e-6 + 1.5e-7, 1e-15);
  status.setCode(-1);
  EXPECT_EQ(computeMinimumScanPeriod(board, 3, 1e-7, f64k{1e-6, 1}, status, 0), -1.0);
}

TEST_F(AIScanTiming, FastestScanRateWritesTheUnsetDelay) {
  f64k delay;
  EXPECT_NEAR(computeFastestScanRate(delay, 1e6, 4, board, status), 250000.0, 1e-6);
  EXPECT_TRUE(delay.known);
  EXPECT_NEAR(delay.value, 1e-7, 1e-20);
  f64k longDelay{5e-6, 1};
  // The 5 us delay outlasts a convert period and adds to the four conversions: 4 + 5 = 9 us.
  EXPECT_NEAR(computeFastestScanRate(longDelay, 1e6, 4, board, status), 1.0 / 9e-6, 1e-6);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(AIScanTiming, ChooseConvertRateCases) {
  struct Case {
    const char* name;
    f64k sampleRate;
    u32 n, scanningMode, packScans, noAccessoryPeriod;
    f64 expected;  // NaN: unset
  };
  const f64 unset = std::numeric_limits<f64>::quiet_NaN();
  // The maximum convert rate is 1e6 throughout. The settle period is 1 us + 10 us = 11 us. At
  // 200000 scans/s the 5 us period cannot hold four of those, so the conversions spread out: 4 x
  // 200000 = 800000. At 2e6 the 0.5 us period less 0.15 us of delay and overhead leaves 0.35 us
  // for three intervals.
  const Case cases[] = {
      {"track-and-hold, one channel", kUnset, 1, 3, 0, 0, unset},
      {"track-and-hold, settle added", f64k{1000, 1}, 4, 3, 0, 0, 1.0 / 1.1e-5},
      {"track-and-hold, no accessory period", f64k{1e6, 1}, 4, 3, 0, 1, 4e6},
      {"no sample rate: settle period", kUnset, 4, 0, 0, 0, 1.0 / 1.1e-5},
      {"slow scan: settle period", f64k{1000, 1}, 4, 0, 0, 0, 1.0 / 1.1e-5},
      {"spread over the scan", f64k{200000, 1}, 4, 0, 0, 0, 800000.0},
      {"packed: twice the spread rate, above the maximum", f64k{200000, 1}, 4, 0, 1, 0, 1.6e6},
      {"no room: the rest of the period", f64k{2e6, 1}, 4, 0, 0, 0, 3.0 / (5e-7 - 1.5e-7)},
      {"one channel, minus-infinity quotient bounded", f64k{1e7, 1}, 1, 0, 0, 0, 1e7},
      {"accessory: at most the maximum convert rate", f64k{1e6, 1}, 4, 1, 0, 0, 1e6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh status and delay, so no case inherits an error or a delay from the one before.
    nQVMDBG100::tStatus2 s;
    f64k delay;
    const f64k r = chooseConvertRate(c.sampleRate, 1e6, c.n, delay, board, c.scanningMode, c.packScans,
                                     c.noAccessoryPeriod, 0, s);
    EXPECT_EQ(s.getCode(), 0);
    if (std::isnan(c.expected)) {
      EXPECT_FALSE(r.known);
    } else {
      ASSERT_TRUE(r.known);
      EXPECT_NEAR(r.value, c.expected, c.expected * 1e-9);
    }
  }
}

TEST_F(AIScanTiming, ChooseConvertRateWritesTheDelayWithOverhead) {
  f64k delay;
  chooseConvertRate(kUnset, 1e6, 4, delay, board, 0, 0, 0, 0, status);
  EXPECT_NEAR(delay.value, 1e-7, 1e-20);  // the smallest delay only
  // The same delay object goes in again, holding what the first call wrote; it ends at 3 ticks
  // instead of 2.
  chooseConvertRate(f64k{1000, 1}, 1e6, 4, delay, board, 0, 0, 0, 0, status);
  EXPECT_NEAR(delay.value, 1.5e-7, 1e-20);  // overhead tick added
  EXPECT_TRUE(delay.known);
}

TEST(AIConvertDelayTicks, CutToTenNanosecondsThenTicks) {
  struct Case {
    f64 delay;
    u32 unit;
    u32 ticks;
  };
  // At 20 MHz a tick is 50 ns: 1.05e-7 s is cut to 1e-7 s, giving 2 ticks. Out-of-range delays
  // stop at 0 or the largest u32 instead of wrapping.
  const Case cases[] = {
      {2.0, kDelayUnitTicks, 2},          {2.5, kDelayUnitTicks, 3},
      {1e-7, kDelayUnitSeconds, 2},       {1.05e-7, kDelayUnitSeconds, 2},
      {1.5e-7, kDelayUnitSeconds, 3},     {1e-6, kDelayUnitSeconds, 20},
      {-1.0, kDelayUnitTicks, 0},         {1e12, kDelayUnitTicks, 4294967295u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    EXPECT_EQ(convertDelayTicks(c.delay, c.unit, 2e7), c.ticks);
  }
}

TEST_F(AIScanTiming, HighestConvertClockScanRate) {
  const f64 free = highestConvertClockScanRate(board, 4, 1e-7, 1e6, kUnset, status);
  EXPECT_NEAR(free, 1.0 / 3.15e-6, 1e-8);
  // The rate is already rounded down to a multiple of 1e-9, so flooring it again must change
  // nothing, hence the exact comparison.
  EXPECT_EQ(std::floor(free / 1e-9) * 1e-9, free);
  // 3.15 us is exactly 63 ticks of a 20 MHz clock. Below, one 10 us tick of the 100 kHz clock
  // already exceeds that minimum, so the clock rate itself is the limit.
  EXPECT_NEAR(highestConvertClockScanRate(board, 4, 1e-7, 1e6, f64k{2e7, 1}, status), 2e7 / 63, 1e-8);
  EXPECT_NEAR(highestConvertClockScanRate(board, 4, 1e-7, 1e6, f64k{1e5, 1}, status), 1e5, 1e-8);
}

TEST(AIReadTimeout, PackedMilliseconds) {
  EXPECT_EQ(packReadTimeout(0.5), 0x80000000u + 500);
  // 2e9 ms needs more than the 30 bits kept, so only the remainder 926258176 survives under the
  // set top bit.
  EXPECT_EQ(packReadTimeout(2e6), 0x80000000u + (2000000000u & 0x3FFFFFFFu));
  EXPECT_EQ(packReadTimeout(-3.0), 0x80000000u);
  // 1e13 ms is first limited to the largest u32, then masked to 30 bits.
  EXPECT_EQ(packReadTimeout(1e10), 0x80000000u + (4294967295u & 0x3FFFFFFFu));
}

TEST(AIConvertPeriodField, Codes) {
  // The all-ones first argument gives 0 even with 12487, which otherwise yields 1.
  EXPECT_EQ(convertPeriodFieldCode(4294967295u, 12487), 0u);
  EXPECT_EQ(convertPeriodFieldCode(0, 12487), 1u);
  EXPECT_EQ(convertPeriodFieldCode(0, 12530), 2u);
  EXPECT_EQ(convertPeriodFieldCode(0, 1), 0u);
}

TEST_F(AIScanTiming, BoardWithoutAITimingIsMissingObject) {
  // A copy, so clearing `ai` leaves the catalogue's descriptor intact for other tests.
  nQVTNR100::tBoardDescriptor bare = *board;
  bare.ai = nullptr;
  EXPECT_EQ(computeMinimumScanPeriod(&bare, 2, 0.0, kUnset, status, 0), -1.0);
  EXPECT_EQ(status.getCode(), kStatusMissingObject);
  f64k delay;
  // A new status, because `status` already holds the error and could not show that this call
  // reports it itself.
  nQVMDBG100::tStatus2 s;
  EXPECT_FALSE(chooseConvertRate(kUnset, 1e6, 2, delay, &bare, 0, 0, 0, 0, s).known);
  EXPECT_EQ(s.getCode(), kStatusMissingObject);
}
}  // namespace
