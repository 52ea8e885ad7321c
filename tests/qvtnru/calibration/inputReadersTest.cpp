// The input readers: what each measures, in which order it configures and drives, and how it
// answers an incoming error and readInto.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "framework/pal/clock.h"
#include "qvtnru/calibration/tAIGainInputReader.h"
#include "qvtnru/calibration/tAIPostgainOffsetReader.h"
#include "qvtnru/calibration/tAIPregainOffsetReader.h"
#include "qvtnru/calibration/tAOGainReader.h"
#include "qvtnru/calibration/tAOLinearityReader.h"
#include "qvtnru/calibration/tCaldacSweepingAIGainInputReader.h"
#include "qvtnru/calibration/tInputReader.h"
#include "qvtnru/calibration/tSweepingAIGainInputReader.h"
#include "tests/qvtnru/calibration/calibrationFakes.h"

using namespace nCalibrationFakes;
using namespace nQVTNR100;

namespace {
// The fakes and the checks tell the two ranges apart by address, so both must stay single named
// objects. Their limits, 5 and 50 with exponent -3, differ by a factor of 100, which matches the
// gains 1 and 100 used with them.
const tExactInterval kRangeB{{-5, 0, 1}, {5, 0, 1}};
const tExactInterval kRangeA{{-50, -3, 1}, {50, -3, 1}};

// The virtual clock stands in for the real one during a test, so settling times cost nothing and
// can be checked through the sleep counters.
class tReaderTest : public ::testing::Test {
 protected:
  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock useClock{clock};
  tFakeAI ai;
  tFakeAO ao;
  tFakeCaldacs caldacs;
  tStatus2 status;
};

TEST_F(tReaderTest, GainReaderGivesPairAMinusPairB) {
  ai.circuit = [](const tAIConfig& c) { return c.first == 261 ? 32000.0 : 12.5; };
  tAIGainInputReader reader(&ai, 261, 257, 256, 256, &kRangeB, 1, 100);
  // Pair A reads 32000 and pair B 12.5, hence 31987.5.
  EXPECT_DOUBLE_EQ(reader.read(1000, status), 31987.5);
  ASSERT_EQ(ai.configs.size(), 2u);
  EXPECT_EQ(ai.configs[0].first, 261u);
  EXPECT_EQ(ai.configs[0].second, 257u);
  EXPECT_EQ(ai.configs[1].first, 256u);
  // Range, scan word and divisor come from the constructor, the sample count from the argument of
  // read, and both pairs must get the same ones.
  for (const tAIConfig& c : ai.configs) {
    EXPECT_EQ(c.range, &kRangeB);
    EXPECT_EQ(c.scanWord, 1u);
    EXPECT_EQ(c.divisor, 100u);
    EXPECT_EQ(c.samples, 1000u);
  }
}

TEST_F(tReaderTest, OffsetReadersSeparatePregainFromPostgainOffset) {
  // A pregain offset p and a postgain offset q give x = 1 x p + q at gain 1 and y = 100 x p + q at
  // gain 100: the pregain reader finds p, the postgain reader q.
  const f64 p = 3.0, q = -40.0;
  ai.circuit = [&](const tAIConfig& c) { return (c.range == &kRangeA ? 100.0 : 1.0) * p + q; };
  tAIPregainOffsetReader pregain(&ai, 1.0f, &kRangeB, 100.0f, &kRangeA, 0x100, 0x100, 1, 100);
  tAIPostgainOffsetReader postgain(&ai, 1.0f, &kRangeB, 100.0f, &kRangeA, 0x100, 0x100, 1, 100);
  // Here x = 3 - 40 = -37 and y = 300 - 40 = 260. The pregain offset is (260 + 37) / (100 - 1) =
  // 3, and the postgain offset is what remains at gain 1, -37 - 3 = -40.
  EXPECT_NEAR(pregain.read(1000, status), p, 1e-12);
  EXPECT_NEAR(postgain.read(1000, status), q, 1e-12);
  // Two configurations for each reader; the first two belong to the pregain reader.
  ASSERT_EQ(ai.configs.size(), 4u);
  EXPECT_EQ(ai.configs[0].range, &kRangeB);  // gain B first
  EXPECT_EQ(ai.configs[1].range, &kRangeA);
}

TEST_F(tReaderTest, EqualOffsetGainsDivideByZero) {
  // The two readings must differ: equal ones would give 0 / 0, which is NaN and not infinite.
  ai.circuit = [&](const tAIConfig& c) { return c.range == &kRangeA ? 1.0 : 2.0; };
  tAIPregainOffsetReader reader(&ai, 1.0f, &kRangeB, 1.0f, &kRangeA, 0x100, 0x100, 1, 100);
  EXPECT_TRUE(std::isinf(reader.read(1000, status)));
}

TEST_F(tReaderTest, AOGainReaderDrivesBothCodesWithASettleEachAndIgnoresTheSampleCount) {
  // The cast gives the DAC word its sign back: 64541 is -995, so the readings are 1990 and -1990
  // and their difference 3980.
  ai.circuit = [&](const tAIConfig&) { return static_cast<i16>(ao.codes[1]) * 2.0; };
  tAOGainReader reader(&ai, &ao, 1, 1, 995, static_cast<u16>(-995), &kRangeB);
  EXPECT_DOUBLE_EQ(reader.read(12345, status), 3980.0);
  ASSERT_EQ(ao.configs.size(), 1u);
  EXPECT_EQ(ao.configs[0].channel, 1u);
  EXPECT_EQ(ao.configs[0].word3, 1u);
  EXPECT_EQ(ao.writes, (std::vector<tFakeAO::tWrite>{{1, 995}, {1, 64541}}));
  EXPECT_TRUE(ai.configs.empty());  // the step's configuration stands
  // One settling time of at least 50 ms for each of the two codes.
  EXPECT_GE(clock.sleptNanoseconds(), 2 * 50'000'000ull);
}

TEST_F(tReaderTest, LinearityReaderNeedsNoConfiguration) {
  ai.circuit = [&](const tAIConfig&) { return ao.codes[0] == 4095 ? 10.0 : 4.0; };
  tAOLinearityReader reader(&ai, &ao, 0, 4095, 0, &kRangeB);
  EXPECT_DOUBLE_EQ(reader.read(1000, status), 6.0);
  // The reader relies on an AO channel that is already configured; it only writes the two codes,
  // first the one that is read as 10 and then the one read as 4.
  EXPECT_TRUE(ao.configs.empty());
  EXPECT_EQ(ao.writes, (std::vector<tFakeAO::tWrite>{{0, 4095}, {0, 0}}));
}

TEST_F(tReaderTest, UnderAnIncomingErrorEveryReaderReturnsAtOnce) {
  // Each reader is paired with the value it returns under a fatal status: 0, except for the
  // linearity reader's -10.
  std::vector<std::pair<std::unique_ptr<iInputReader>, f64>> readers;
  readers.emplace_back(std::make_unique<tInputReader>(&ai, &kRangeB), 0.0);
  readers.emplace_back(std::make_unique<tAIGainInputReader>(&ai, 261, 257, 256, 256, &kRangeB, 1, 100), 0.0);
  readers.emplace_back(
      std::make_unique<tAIPregainOffsetReader>(&ai, 1.0f, &kRangeB, 100.0f, &kRangeA, 256, 256, 1, 100), 0.0);
  readers.emplace_back(
      std::make_unique<tAIPostgainOffsetReader>(&ai, 1.0f, &kRangeB, 100.0f, &kRangeA, 256, 256, 1, 100), 0.0);
  readers.emplace_back(std::make_unique<tAOGainReader>(&ai, &ao, 1, 0, 1, 2, &kRangeB), 0.0);
  readers.emplace_back(std::make_unique<tAOLinearityReader>(&ai, &ao, 0, 1, 2, &kRangeB), -10.0);
  readers.emplace_back(
      std::make_unique<tSweepingAIGainInputReader>(&ai, &ao, 0, 8, 0, 262, &kRangeB, 1, 100, 12, 1.0, 9.0, 10), 0.0);
  readers.emplace_back(std::make_unique<tCaldacSweepingAIGainInputReader>(&ai, &caldacs, 37, 20, 0, 8, 0, 262, &kRangeB,
                                                                          1, 100, 8, 1.0, 9.0, 10),
                       0.0);
  // With a constant 99 a difference of two readings is 0, the same as most early returns, so the
  // checks on the fakes' records below are what show that nothing was measured or driven.
  ai.circuit = [](const tAIConfig&) { return 99.0; };
  status.setCode(-4);
  for (auto& [reader, expected] : readers) EXPECT_EQ(reader->read(1000, status), expected);
  EXPECT_TRUE(ai.configs.empty());
  EXPECT_EQ(ai.reads, 0u);
  EXPECT_TRUE(ao.configs.empty() && ao.writes.empty());
  EXPECT_TRUE(caldacs.selections.empty() && caldacs.writes.empty());
  EXPECT_EQ(clock.sleepCount(), 0u);
}

TEST_F(tReaderTest, OnlyThePlainReaderReadsIntoABuffer) {
  ai.circuit = [](const tAIConfig&) { return 4.25; };
  f64 out = 0.0;
  tInputReader plain(&ai, &kRangeB);
  plain.readInto(1000, &out, status);
  EXPECT_EQ(out, 4.25);

  // The source name and line that the reader must put in its error status; a change to a reader
  // that moves the reported line needs the number here changed too.
  struct tCase {
    std::unique_ptr<iInputReader> reader;
    const char* source;
    i32 line;
  };
  std::vector<tCase> cases;
  cases.push_back({std::make_unique<tAIGainInputReader>(&ai, 0, 0, 0, 0, &kRangeB, 1, 1), "tAIGainInputReader", 96});
  cases.push_back({std::make_unique<tAIPregainOffsetReader>(&ai, 1.0f, &kRangeB, 100.0f, &kRangeA, 0, 0, 1, 1),
                   "tAIPregainOffsetReader", 90});
  cases.push_back({std::make_unique<tAIPostgainOffsetReader>(&ai, 1.0f, &kRangeB, 100.0f, &kRangeA, 0, 0, 1, 1),
                   "tAIPostgainOffsetReader", 90});
  cases.push_back({std::make_unique<tAOGainReader>(&ai, &ao, 1, 0, 1, 2, &kRangeB), "tAOGainReader", 78});
  cases.push_back({std::make_unique<tAOLinearityReader>(&ai, &ao, 0, 1, 2, &kRangeB), "tAOLinearityReader", 72});
  cases.push_back({std::make_unique<tCaldacSweepingAIGainInputReader>(&ai, &caldacs, 37, 20, 0, 0, 0, 0, &kRangeB, 1, 1,
                                                                      8, 1.0, 9.0, 10),
                   "tCaldacSweepingAIGainInputReader", 147});
  cases.push_back({std::make_unique<tSweepingAIGainInputReader>(&ai, &ao, 0, 0, 0, 0, &kRangeB, 1, 1, 12, 1.0, 9.0, 10),
                   "tSweepingAIGainInputReader", 196});
  for (tCase& c : cases) {
    // A fresh status for each reader, so that one reader's error cannot pass for the next one's.
    tStatus2 s;
    c.reader->readInto(1000, &out, s);
    EXPECT_EQ(s.getCode(), -50256) << c.source;
    // Wrapped in std::string so that the text is compared and not the pointers.
    EXPECT_EQ(std::string(s.getFile()), std::string("source/qvmfxr/cal/readers/") + c.source);
    EXPECT_EQ(s.getLine(), c.line) << c.source;
    tStatus2 warned;
    warned.setCode(5);
    c.reader->readInto(1000, &out, warned);
    EXPECT_EQ(warned.getCode(), -50256) << c.source;  // a warning gives way
  }
}

// The sweeps' stimulus codes.
struct tSweepCase {
  // The first three fields are the sweep's input; first and step describe the codes expected from
  // it, first + i * step.
  f64 startVolts;
  f64 endVolts;
  u32 points;
  u32 first;
  u32 step;
};

class tAOSweepTest : public tReaderTest, public ::testing::WithParamInterface<tSweepCase> {};

TEST_P(tAOSweepTest, WritesTheLevelsOfAO0AndAveragesPairBMinusPairA) {
  const tSweepCase c = GetParam();
  // B reads the AO code, A reads 100: the mean of (code - 100).
  ai.circuit = [&](const tAIConfig& cfg) { return cfg.second == 262 ? f64(ao.codes[0]) : 100.0; };
  tSweepingAIGainInputReader reader(&ai, &ao, 0, 8, 0, 262, &kRangeB, 1, 100, 12, c.startVolts, c.endVolts, c.points);
  const f64 reading = reader.read(1000, status);
  ASSERT_EQ(ao.configs.size(), 1u);
  EXPECT_EQ(ao.configs[0].channel, 0u);
  EXPECT_EQ(ao.configs[0].word3, 1u);
  ASSERT_EQ(ao.writes.size(), c.points);
  f64 sum = 0.0;
  for (u32 i = 0; i < c.points; ++i) {
    // The cast wraps as the 16-bit DAC word does: from 0xFF34 in steps of 204 the codes are 65332,
    // 0 and 204. The fake returns them unsigned, so that case averages to (65232 - 100 + 104) / 3.
    EXPECT_EQ(ao.writes[i], (tFakeAO::tWrite{0, static_cast<u16>(c.first + i * c.step)})) << i;
    sum += f64(static_cast<u16>(c.first + i * c.step)) - 100.0;
  }
  EXPECT_DOUBLE_EQ(reading, sum / c.points);
  // Both pairs are configured anew at each level.
  ASSERT_EQ(ai.configs.size(), 2 * c.points);
  EXPECT_EQ(ai.configs[0].second, 262u);  // pair B first
  EXPECT_EQ(ai.configs[1].second, 8u);
}

// The expected codes fit 2048 codes for 10 V, cut to whole numbers: 1 V is 204.8, so 204, and ten
// points from 1 V to 9 V lie 8 / 9 V apart, 182.04 codes, so 182. A single point has no step. At
// -1 V the code is -204, or 0xFF34 in 16 bits.
INSTANTIATE_TEST_SUITE_P(Levels, tAOSweepTest,
                         ::testing::Values(tSweepCase{1.0, 9.0, 10, 204, 182}, tSweepCase{1.0, 4.0, 10, 204, 68},
                                           tSweepCase{1.0, 9.0, 1, 204, 0},
                                           tSweepCase{-1.0, 1.0, 3, 0xFF34, 204}));  // negative volts wrap

class tCaldacSweepTest : public tReaderTest, public ::testing::WithParamInterface<tSweepCase> {};

TEST_P(tCaldacSweepTest, SweepsTheStimulusCaldacAndSelectsTheSearchedOneAgain) {
  const tSweepCase c = GetParam();
  // Pair A reads 0, so the result is the plain mean of the stimulus codes: 140 to 239 in steps of
  // 11 gives 189.5.
  ai.circuit = [&](const tAIConfig& cfg) { return cfg.second == 262 ? f64(caldacs.code(37)) : 0.0; };
  tCaldacSweepingAIGainInputReader reader(&ai, &caldacs, 37, 20, 0, 8, 0, 262, &kRangeB, 1, 100, 8, c.startVolts,
                                          c.endVolts, c.points);
  const f64 reading = reader.read(1000, status);
  std::vector<u32> expected;
  f64 sum = 0.0;
  for (u32 i = 0; i < c.points; ++i) {
    expected.push_back(c.first + i * c.step);
    sum += expected.back();
  }
  EXPECT_EQ(caldacs.writesTo(37), expected);
  EXPECT_DOUBLE_EQ(reading, sum / c.points);
  // The stimulus caldac is selected once for all its writes. Caldac 20 must be selected again at
  // the end, or the search's next write would go to the stimulus.
  ASSERT_EQ(caldacs.selections.size(), 2u);
  EXPECT_EQ(caldacs.selections[0].caldac, 37);
  EXPECT_EQ(caldacs.selections[1].caldac, 20);
}

// The expected codes fit 128 codes for 10 V above a middle of 128, cut to whole numbers: 1 V gives
// 128 + 12.8, so 140; a spacing of 8 / 9 V gives 11.38, so 11; and 3 / 9 V gives 4.27, so 4.
INSTANTIATE_TEST_SUITE_P(Levels, tCaldacSweepTest,
                         ::testing::Values(tSweepCase{1.0, 9.0, 10, 140, 11}, tSweepCase{1.0, 4.0, 10, 140, 4},
                                           tSweepCase{1.0, 9.0, 1, 140, 0}));
}  // namespace
