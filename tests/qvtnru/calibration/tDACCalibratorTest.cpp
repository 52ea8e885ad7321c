// The caldac search, the board range lookup and what each calibration step configures, selects and
// searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "framework/pal/clock.h"
#include "qvtnru/calibration/tDACCalibrator.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "tests/qvtnru/calibration/calibrationFakes.h"

using namespace nCalibrationFakes;
using nQVTNR100::kPolarityBipolar;
using nQVTNR100::kPolarityUnipolar;
using nQVTNR100::kZeroInterval;
using nQVTNR100::tDACCalibrator;

namespace {
f64 lowVolts(const tExactInterval* r) { return nQVTNR100::tExactValue::toDouble(r->low); }
f64 highVolts(const tExactInterval* r) { return nQVTNR100::tExactValue::toDouble(r->high); }

// A reading of the selected caldac's code; 0.0 under an error, as every reader gives.
class tCodeReader : public nQVTNR100::iInputReader {
 public:
  tCodeReader(tFakeCaldacs& caldacs, std::function<f64(u32)> response) : caldacs_(caldacs), response_(response) {}
  void readInto(u32, f64*, tStatus2&) override {}
  f64 read(u32 samples, tStatus2& status) override {
    if (status.isFatal()) return 0.0;
    lastSamples = samples;
    if (++reads == failAtRead) {
      status._allocateImplementationObject(-50001, "fake", "reader", 1);
      return 0.0;
    }
    return response_(caldacs_.code(caldacs_.selected));
  }
  u32 reads = 0;
  u32 failAtRead = 0;
  u32 lastSamples = 0;

 private:
  tFakeCaldacs& caldacs_;
  std::function<f64(u32)> response_;
};

class tSearchTest : public ::testing::Test {
 protected:
  tSearchTest() : context(&ai, &ao, &caldacs, boardNamed("PCI-7565T")) {
    tStatus2 s;
    caldacs.selectCaldac(20, s, 0, 0);
  }
  u32 search(std::function<f64(u32)> response, f64 target, u32 bits = 8) {
    tCodeReader reader(caldacs, response);
    const u32 code = context.searchCaldac(reader, 1000, bits, target, status);
    reads = reader.reads;
    return code;
  }
  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock useClock{clock};
  tFakeAI ai;
  tFakeAO ao;
  tFakeCaldacs caldacs;
  tDACCalibrator context;
  tStatus2 status;
  u32 reads = 0;
};

// Linear responses, rising and falling: the code returned is the candidate nearest the target, after
// exactly bits + 2 readings and bits + 3 writes, the last of them the code returned.
struct tLinearCase {
  f64 slope;
  f64 offset;
  f64 target;
  u32 bits;
};

class tLinearSearchTest : public tSearchTest, public ::testing::WithParamInterface<tLinearCase> {};

TEST_P(tLinearSearchTest, FindsTheNearestCandidateWithTheStatedReadsAndWrites) {
  const tLinearCase c = GetParam();
  auto response = [&](u32 code) { return c.slope * code + c.offset; };
  const u32 code = search(response, c.target, c.bits);
  ASSERT_EQ(status.getCode(), 0);
  const u32 top = (1u << c.bits) - 1;
  for (u32 other = 1; other < top; ++other)
    ASSERT_LE(std::fabs(response(code) - c.target), std::fabs(response(other) - c.target)) << other;
  EXPECT_EQ(reads, c.bits + 2);
  const std::vector<u32> writes = caldacs.writesTo(20);
  ASSERT_EQ(writes.size(), c.bits + 3);
  EXPECT_EQ(writes[0], 0u);
  EXPECT_EQ(writes[1], top);
  EXPECT_EQ(writes[2], 1u << (c.bits - 1));
  EXPECT_EQ(writes.back(), code);
  EXPECT_EQ(caldacs.code(20), code);
}

INSTANTIATE_TEST_SUITE_P(Responses, tLinearSearchTest,
                         ::testing::Values(tLinearCase{2.0, -100.0, 0.0, 8},     // rising, through zero
                                           tLinearCase{2.0, -100.0, 301.7, 8},   // rising, high target
                                           tLinearCase{-3.5, 400.0, 0.0, 8},     // falling
                                           tLinearCase{-3.5, 400.0, -380.2, 8},  // falling, near the end
                                           tLinearCase{0.25, -256.0, 0.1, 12},   // 12 bits from 2048
                                           tLinearCase{1.0, 0.0, 1.0, 1}));      // one bit: codes 0, 1, 1

TEST_F(tSearchTest, EveryWriteSettlesForTheContextSettleTime) {
  search([](u32 code) { return f64(code); }, 77.0);
  const u64 settle = 50'000'000;  // 50 ms per write, 11 writes
  EXPECT_GE(clock.sleptNanoseconds(), 11 * settle);
  EXPECT_LT(clock.sleptNanoseconds(), 12 * settle);
}

TEST_F(tSearchTest, OfTwoCandidatesEquallyNearTheEarlierMeasuredStays) {
  // 128 is measured first and 127 last; both are 0.5 from the target.
  EXPECT_EQ(search([](u32 code) { return f64(code); }, 127.5), 128u);
  EXPECT_EQ(search([](u32 code) { return 255.0 - f64(code); }, 127.5), 128u);
}

TEST_F(tSearchTest, AReadingPinnedAtTheConverterEndOutsideTheBracketIsNoCandidate) {
  // A unipolar reading held at zero below code 118, aimed at 0.06: code 64 reads 0.0 (0.06 off) as
  // 118 does, but only 118 and 119 bracket the target.
  EXPECT_EQ(search([](u32 code) { return std::max(0.0, 0.655 * (f64(code) - 118.0)); }, 0.06), 118u);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(tSearchTest, AnEndReadingEqualToTheTargetBrackets) {
  search([](u32 code) { return f64(code) + 10.0; }, 10.0);
  EXPECT_EQ(status.getCode(), 0);
  search([](u32 code) { return f64(code) - 255.0; }, 0.0);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(tSearchTest, EqualEndReadingsCountAsFallingSoALowReadingClearsTheBit) {
  // Readings: 10 at both ends, 5 at the middle code; target 10. Falling: 5 below the target clears
  // bit 7, so the next code is 64 (a rising search would go on at 192).
  search([](u32 code) { return code == 0 || code == 255 ? 10.0 : 5.0; }, 10.0);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(caldacs.writesTo(20)[3], 64u);
}

TEST_F(tSearchTest, AResponseThatCannotBracketRaisesAndWritesNothingMore) {
  const u32 code = search([](u32 code) { return 1000.0 + code; }, 0.0);
  EXPECT_EQ(status.getCode(), -200157);
  EXPECT_STREQ(status.getComponent(), "qvtnru");
  EXPECT_STREQ(status.getFile(), "source/qvmfxr/cal/tDACCalibrator");
  EXPECT_EQ(status.getLine(), 752);
  EXPECT_EQ(code, 128u);
  EXPECT_EQ(caldacs.writesTo(20), (std::vector<u32>{0, 255}));
  EXPECT_EQ(reads, 2u);
  // Both ends below the target fail the same way.
  status.clear();
  EXPECT_EQ(search([](u32 code) { return f64(code); }, 5000.0, 12), 2048u);
  EXPECT_EQ(status.getCode(), -200157);
}

TEST_F(tSearchTest, AFailedEndReadingReturnsZeroAndStopsWriting) {
  for (u32 failAt : {1u, 2u}) {
    SCOPED_TRACE(failAt);
    status.clear();
    caldacs.writes.clear();
    tCodeReader reader(caldacs, [](u32 code) { return f64(code); });
    reader.failAtRead = failAt;
    EXPECT_EQ(context.searchCaldac(reader, 1000, 8, 100.0, status), 0u);
    EXPECT_EQ(status.getCode(), -50001);
    EXPECT_EQ(caldacs.writes.size(), failAt);
  }
}

TEST_F(tSearchTest, AnIncomingErrorWritesNothing) {
  status.setCode(-1);
  EXPECT_EQ(search([](u32 code) { return f64(code); }, 100.0), 0u);
  EXPECT_TRUE(caldacs.writes.empty());
  EXPECT_EQ(reads, 0u);
}

// findRangeForGain over catalogue boards: fourRanges (PCI-7565T: gains 0.5, 1, 10, 100),
// fifteenRanges (PCI-7432T, with unipolar ranges) and fourteenRanges (PCI-7561T: no gain 0.5).
struct tRangeCase {
  const char* model;
  f32 gain;
  u32 polarity;
  f64 low;
  f64 high;
  bool found;
};

class tFindRangeTest : public ::testing::TestWithParam<tRangeCase> {};

TEST_P(tFindRangeTest, GivesTheBoardRangeOfTheGainAndPolarity) {
  const tRangeCase c = GetParam();
  const nQVTNR100::tBoardDescriptor* board = boardNamed(c.model);
  ASSERT_NE(board, nullptr);
  tDACCalibrator context(nullptr, nullptr, nullptr, board);
  tStatus2 status;
  const tExactInterval* range = context.findRangeForGain(c.gain, c.polarity, status);
  EXPECT_EQ(status.getCode(), 0);
  if (!c.found) {
    EXPECT_EQ(range, &kZeroInterval);
    return;
  }
  ASSERT_NE(range, &kZeroInterval);
  EXPECT_DOUBLE_EQ(lowVolts(range), c.low);
  EXPECT_DOUBLE_EQ(highVolts(range), c.high);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, tFindRangeTest,
    ::testing::Values(tRangeCase{"PCI-7565T", 1.0f, kPolarityBipolar, -5.0, 5.0, true},
                      tRangeCase{"PCI-7565T", 0.5f, kPolarityBipolar, -10.0, 10.0, true},
                      tRangeCase{"PCI-7565T", 100.0f, kPolarityBipolar, -0.05, 0.05, true},
                      tRangeCase{"PCI-7565T", 3.0f, kPolarityBipolar, -10.0, 10.0, true},  // not a table gain: 0.5
                      tRangeCase{"PCI-7565T", 2.0f, kPolarityBipolar, 0, 0, false},        // the board has no gain 2
                      tRangeCase{"PCI-7565T", 1.0f, kPolarityUnipolar, 0, 0, false},
                      tRangeCase{"PCI-7432T", 1.0f, kPolarityUnipolar, 0.0, 10.0, true},
                      tRangeCase{"PCI-7432T", 1.0f, 7, 0.0, 10.0, true},  // any polarity but 1 is unipolar
                      tRangeCase{"PCI-7432T", 100.0f, kPolarityBipolar, -0.05, 0.05, true},
                      tRangeCase{"PCI-7561T", 1.0f, kPolarityBipolar, -10.0, 10.0, true},
                      tRangeCase{"PCI-7561T", 0.5f, kPolarityBipolar, 0, 0, false}));

TEST(tFindRangeEdgeTest, ARangeMissingFromTheBoardListOrAnErrorGivesTheZeroInterval) {
  // A gain entry whose interval is not among the board's ranges.
  static const tExactInterval listed{{-5, 0, 1}, {5, 0, 1}};
  static const tExactInterval unlisted{{-2, 0, 1}, {2, 0, 1}};
  static const tExactInterval* const ranges[] = {&listed, nullptr};
  static const nQVTNR100::tAIGainRange gains[] = {{&unlisted, 1}, {&listed, 1}, {nullptr, 0}};
  nQVTNR100::tAIFrontEndIntervalSet set{ranges, gains, nullptr};
  nQVTNR100::tBoardAIFrontEndDescriptor frontEnd{};
  frontEnd.intervals = &set;
  nQVTNR100::tBoardAIConverter converter{nullptr, &frontEnd, 100, 100};
  nQVTNR100::tBoardAIDescriptor aiDescriptor{};
  aiDescriptor.converter = &converter;
  nQVTNR100::tBoardDescriptor board{};
  board.ai = &aiDescriptor;

  tDACCalibrator context(nullptr, nullptr, nullptr, &board);
  tStatus2 status;
  EXPECT_EQ(context.findRangeForGain(1.0f, kPolarityBipolar, status), &listed);  // the unlisted one is passed over
  static const nQVTNR100::tAIGainRange onlyUnlisted[] = {{&unlisted, 1}, {nullptr, 0}};
  set.gainRanges = onlyUnlisted;
  EXPECT_EQ(context.findRangeForGain(1.0f, kPolarityBipolar, status), &kZeroInterval);
  EXPECT_EQ(status.getCode(), 0);

  set.gainRanges = gains;
  status.setCode(-7);
  EXPECT_EQ(context.findRangeForGain(1.0f, kPolarityBipolar, status), &kZeroInterval);
  EXPECT_EQ(status.getCode(), -7);
}
}  // namespace
