// The nine calibration steps of the DAC calibrator: what each configures before its search, which
// caldac it selects with which words, how many bits it searches and what its reader measures.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "framework/pal/clock.h"
#include "qvtnru/calibration/tDACCalibrator.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "tests/qvtnru/calibration/calibrationFakes.h"

using namespace nCalibrationFakes;
using nQVTNR100::tDACCalibrator;

namespace {
// PCI-7432T: ranges at every gain in both polarities; first convert period 60.
class tStepTest : public ::testing::Test {
 protected:
  // `context` keeps working with the fakes through the pointers given here. They are declared
  // before it, so they are built first and destroyed last.
  tStepTest() : board(boardNamed("PCI-7432T")), context(&ai, &ao, &caldacs, board) {
    // The scan word, divisor and sample count that expectConfig looks for in the recorded
    // configurations.
    context.setMeasurement(1, 60, 1000);
  }
  // Gives the same pointer that the calibrator gets for this gain and polarity, so ranges can be
  // compared by address.
  const tExactInterval* range(f32 gain, u32 polarity) {
    tStatus2 s;
    return context.findRangeForGain(gain, polarity, s);
  }
  // Reads the AO code as signed, so that 64541 counts as -995 in a circuit.
  i16 aoSigned(u32 channel) { return static_cast<i16>(ao.codes[channel]); }
  // Writes to the searched caldac, which the search makes bits + 3 times.
  void expectSearched(i32 caldac, u32 bits, u32 code) {
    ASSERT_EQ(status.getCode(), 0);
    const std::vector<u32> writes = caldacs.writesTo(caldac);
    // An 8-bit search makes 11 writes and a 12-bit one 15. The third is the top bit alone, 128 or
    // 2048, where the bit trials start, and the last leaves the result in the caldac. The tests
    // see bits + 2 readings, as no reading follows that final write.
    ASSERT_EQ(writes.size(), bits + 3);
    EXPECT_EQ(writes[2], 1u << (bits - 1));
    EXPECT_EQ(writes.back(), code);
  }
  void expectSelected(i32 caldac, u32 word1, u32 word2) {
    ASSERT_FALSE(caldacs.selections.empty());
    // Checks the first selection, since a step that also sweeps another caldac makes further ones.
    EXPECT_EQ(caldacs.selections.front().caldac, caldac);
    EXPECT_EQ(caldacs.selections.front().word1, word1);
    EXPECT_EQ(caldacs.selections.front().word2, word2);
  }
  void expectConfig(const tAIConfig& c, u32 first, u32 second, const tExactInterval* r, u32 samples = 1000) {
    EXPECT_EQ(c.first, first);
    EXPECT_EQ(c.second, second);
    EXPECT_EQ(c.range, r);
    EXPECT_EQ(c.scanWord, 1u);
    EXPECT_EQ(c.divisor, 60u);
    EXPECT_EQ(c.samples, samples);
    // The OR is zero just when the three words are zero.
    EXPECT_EQ(c.word7 | c.channel | c.word9, 0u);
  }

  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock useClock{clock};
  const nQVTNR100::tBoardDescriptor* board;
  tFakeAI ai;
  tFakeAO ao;
  tFakeCaldacs caldacs;
  tDACCalibrator context;
  tStatus2 status;
};

// Pair A reads the code and pair B a constant 7, so the target 100 is met at 107 - 7. Both pairs
// are configured anew for each of the 10 readings, A first, which gives 20 configurations.
TEST_F(tStepTest, AIGainReadsPairAMinusPairBOnTheRangeOfGainAndPolarity) {
  ai.circuit = [&](const tAIConfig& c) { return c.first == 261 ? f64(caldacs.code(21)) : 7.0; };
  const u32 code = context.calibrateAIGain(21, 261, 257, 256, 256, nQVTNR100::kPolarityUnipolar, 1.0f, 100.0, status);
  EXPECT_EQ(code, 107u);
  expectSearched(21, 8, 107);
  expectSelected(21, 0, 0);
  ASSERT_EQ(ai.configs.size(), 2u * 10);
  expectConfig(ai.configs[0], 261, 257, range(1.0f, 0));
  expectConfig(ai.configs[1], 256, 256, range(1.0f, 0));
}

// The reading is code - 100, so the target 0 is met at 100. The input does not change during the
// search, so one configuration serves its 10 readings.
TEST_F(tStepTest, AIOffsetConfiguresTheGroundedPairOnceAndReadsItPlainly) {
  ai.circuit = [&](const tAIConfig&) { return f64(caldacs.code(32)) - 100.0; };
  const u32 code = context.calibrateAIOffset(32, nQVTNR100::kPolarityBipolar, 100.0f, 0.0, status);
  EXPECT_EQ(code, 100u);
  expectSearched(32, 8, 100);
  expectSelected(32, 0, 0);
  ASSERT_EQ(ai.configs.size(), 1u);
  expectConfig(ai.configs[0], 0x100, 0x100, range(100.0f, 1));
  EXPECT_EQ(ai.reads, 10u);
}

TEST_F(tStepTest, PregainOffsetSearchesTheGivenBitsOnTheGainDifference) {
  // x at gain B (1) is the code, y at gain A (100) is 0: (x - y) / (1 - 100), falling.
  ai.circuit = [&](const tAIConfig& c) { return c.range == range(1.0f, 1) ? f64(caldacs.code(22)) : 0.0; };
  // At 990 the value is 990 / -99 = -10, the target. That code does not fit in 8 bits, so the
  // result also shows that the bit count of 12 is used.
  const u32 code = context.calibrateAIPregainOffset(22, 12, 1.0f, 100.0f, nQVTNR100::kPolarityBipolar, -10.0, status);
  EXPECT_EQ(code, 990u);
  expectSearched(22, 12, 990);
  expectSelected(22, 0, 0);
  ASSERT_EQ(ai.configs.size(), 2u * 14);
  expectConfig(ai.configs[0], 0x100, 0x100, range(1.0f, 1));
  expectConfig(ai.configs[1], 0x100, 0x100, range(100.0f, 1));
}

TEST_F(tStepTest, PostgainOffsetRemovesTheAmplifiedPregainOffset) {
  // x = code, y = 0: x - (x - y) / (1 - 100) x 1 = x x 100 / 99.
  ai.circuit = [&](const tAIConfig& c) { return c.range == range(1.0f, 0) ? f64(caldacs.code(24)) : 0.0; };
  // Code 100 gives 100 x 100 / 99 = 101.01 and code 99 gives exactly 100, so 100 is the nearest to
  // the target 101. Without the correction the answer would be 101.
  const u32 code = context.calibrateAIPostgainOffset(24, 1.0f, 100.0f, nQVTNR100::kPolarityUnipolar, 101.0, status);
  EXPECT_EQ(code, 100u);
  expectSearched(24, 8, 100);
  expectConfig(ai.configs[1], 0x100, 0x100, range(100.0f, 0));
}

TEST_F(tStepTest, AOGainConfiguresTheLoopbackAndDrivesBothCodes) {
  // The AO channel 1 output scaled by caldac 47.
  ai.circuit = [&](const tAIConfig&) { return aoSigned(1) * f64(caldacs.code(47)) / 128.0; };
  // The two AO codes are 995 and -995, so the difference of the readings is 1990 x code / 128,
  // which meets the target 1990 at 128.
  const u32 code = context.calibrateAOGain(47, 1, 1, 301, nQVTNR100::kPolarityBipolar, 1.0f, 1990.0, 995,
                                           static_cast<u32>(-995), status);
  EXPECT_EQ(code, 128u);
  expectSearched(47, 8, 128);
  expectSelected(47, 2, 1);
  ASSERT_EQ(ai.configs.size(), 1u);
  expectConfig(ai.configs[0], 301, 0x100, range(1.0f, 1));
  // The AI side is configured once, but the AO channel is set up again for each of the 10
  // readings, and two codes per reading make the 20 writes.
  ASSERT_EQ(ao.configs.size(), 10u);  // once per reading
  EXPECT_EQ(ao.configs[0].channel, 1u);
  EXPECT_EQ(ao.configs[0].word3, 1u);
  EXPECT_EQ(ao.configs[0].word2 | ao.configs[0].word4 | ao.configs[0].word5 | ao.configs[0].groundReference, 0u);
  ASSERT_EQ(ao.writes.size(), 20u);
  EXPECT_EQ(ao.writes[0], (tFakeAO::tWrite{1, 995}));
  // -995 passes through u32 and is cut to 16 bits: 65536 - 995 = 64541.
  EXPECT_EQ(ao.writes[1], (tFakeAO::tWrite{1, 64541}));
}

// The output has to stand still while its offset is searched, so there is a single AO write. The
// reading is code - 140, zero at 140. The AO polarity word is 0 here, but the AI range is still
// the bipolar one.
TEST_F(tStepTest, AOOffsetParksTheOutputAtCodeZeroBeforeTheSearch) {
  ai.circuit = [&](const tAIConfig&) { return f64(caldacs.code(39)) - 140.0; };
  const u32 code = context.calibrateAOOffset(39, 0, 0, 300, 100.0f, 0.0, status);
  EXPECT_EQ(code, 140u);
  expectSearched(39, 8, 140);
  expectSelected(39, 2, 0);
  ASSERT_EQ(ai.configs.size(), 1u);
  expectConfig(ai.configs[0], 300, 0x100, range(100.0f, 1));
  ASSERT_EQ(ao.configs.size(), 1u);
  EXPECT_EQ(ao.configs[0].word3, 0u);
  EXPECT_EQ(ao.writes, (std::vector<tFakeAO::tWrite>{{0, 0}}));
}

// The reading is the caldac code while the output is at 4095 and 60 at the other code, so the
// difference is zero at 60. The AO channel is configured once, with ground reference 1 where the
// gain step passes 0, and two codes for each of 10 readings make 20 writes.
TEST_F(tStepTest, AOLinearityConfiguresWithTheGroundReferenceAndReadsTheCodeDifference) {
  ai.circuit = [&](const tAIConfig&) { return ao.codes[0] == 4095 ? f64(caldacs.code(36)) : 60.0; };
  const u32 code = context.calibrateAOLinearity(36, 0, 1, 300, 100.0f, 0.0, 4095, 0, status);
  EXPECT_EQ(code, 60u);
  expectSearched(36, 8, 60);
  expectSelected(36, 2, 0);
  ASSERT_EQ(ao.configs.size(), 1u);
  EXPECT_EQ(ao.configs[0].word3, 1u);
  EXPECT_EQ(ao.configs[0].groundReference, 1u);
  expectConfig(ai.configs[0], 300, 0x100, range(100.0f, 1));
  EXPECT_EQ(ao.writes.size(), 20u);
}

// An earlier error must leave the hardware alone: no AO, AI or caldac call is recorded, and the
// returned code is 0.
TEST_F(tStepTest, AOLinearityUnderAnErrorConfiguresNothing) {
  status.setCode(-3);
  EXPECT_EQ(context.calibrateAOLinearity(36, 0, 1, 300, 100.0f, 0.0, 4095, 0, status), 0u);
  EXPECT_TRUE(ao.configs.empty());
  EXPECT_TRUE(ai.configs.empty());
  EXPECT_TRUE(caldacs.selections.empty());
}

// The circuit ignores the AO level, so the difference is the caldac code at each level and the
// target 33 is met at 33. Ten levels for each of the search's 10 readings make 100 AO writes, and
// at each level pair B is configured before pair A.
TEST_F(tStepTest, GainBySweepingAOSearchesCaldac20OverTenAOLevels) {
  // The difference B - A grows with caldac 20.
  ai.circuit = [&](const tAIConfig& c) { return c.second == 256 ? f64(caldacs.code(20)) : 0.0; };
  const u32 code = context.calibrateAIGainBySweepingAO(300, 261, 300, 256, 0.5f, 33.0, 1.0, 9.0, status);
  EXPECT_EQ(code, 33u);
  expectSearched(20, 8, 33);
  expectSelected(20, 0, 0);
  ASSERT_EQ(ao.writes.size(), 10u * 10);
  EXPECT_EQ(ao.writes[9], (tFakeAO::tWrite{0, 1842}));
  expectConfig(ai.configs[0], 300, 256, range(0.5f, 1));
  expectConfig(ai.configs[1], 300, 261, range(0.5f, 1));
}

TEST_F(tStepTest, GainBySweepingCaldacSweeps37AndSearches20) {
  ai.circuit = [&](const tAIConfig& c) { return c.second == 256 ? f64(caldacs.code(20)) : 0.0; };
  const u32 code = context.calibrateAIGainBySweepingCaldac(300, 261, 300, 256, 1.0f, 90.0, 1.0, 4.0, status);
  EXPECT_EQ(code, 90u);
  expectSearched(20, 8, 90);
  const std::vector<u32> swept = caldacs.writesTo(37);
  ASSERT_EQ(swept.size(), 10u * 10);
  // The sweep starts at code 140 and its tenth level is 176, an average step of 4.
  EXPECT_EQ(swept[0], 140u);
  EXPECT_EQ(swept[9], 176u);
  // The sweep selects 37 between the trial codes of 20. Caldac 20 has to be selected again before
  // its next write, or the code would go to 37.
  EXPECT_EQ(caldacs.selected, 20);
}

// Changes the sample count after the fixture set 1000. The check uses `readConfigs`, the
// configurations that were in force when readings were taken.
TEST_F(tStepTest, SearchesReadWithTheContextSampleCount) {
  context.setMeasurement(1, 60, 10000);
  ai.circuit = [&](const tAIConfig& c) { return c.first == 261 ? f64(caldacs.code(20)) : 0.0; };
  context.calibrateAIGain(20, 261, 257, 256, 256, 1, 1.0f, 50.0, status);
  for (const tAIConfig& c : ai.readConfigs) EXPECT_EQ(c.samples, 10000u);
}
}  // namespace
