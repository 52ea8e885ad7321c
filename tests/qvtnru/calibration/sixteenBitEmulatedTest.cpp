// The six 16-bit family calibrators, each driven with its six collaborators (the EEPROM, serial-DAC,
// AI and AO runtime managers, the measurement context and the board) on an emulated board of its
// class that leaves the factory mis-calibrated and noisy: what self-calibration and external
// calibration leave in the caldacs, the EEPROM and the readings, how many readings they take, and
// a search that cannot bracket.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "qvtnru/calibration/referenceConstant.h"
#include "qvtnru/calibration/tT10lc16BitCalibrator.h"
#include "tests/qvtnru/calibration/emulatedCalibratorBench.h"

using namespace nQVTNR100;
using nQVMDBG100::tStatus2;
using nTarnEmu::tCalibrationCircuit;

namespace {
struct tBoardCase {
  const char* calibrator;
  u32 productID;
  std::vector<u32> aoConstants;  // written by the AO step, in table order
  u32 aoReadings;                // averages the AO step takes
};
void PrintTo(const tBoardCase& c, std::ostream* os) { *os << c.calibrator; }

// Searches of 8 bits take 10 readings: 2 averages each for the gain and offset-pair readers and
// the AO code-pair readers, 1 for the plain AO offset reader.
const tBoardCase kBoards[] = {
    {"tT10lc16BitCalibrator", 0x2C80, {36, 37, 39, 46, 47, 49}, 2 * (20 + 20 + 10)},
    {"t7524Calibrator", 0x28C0, {37, 38, 39, 36, 47, 48, 49, 46}, 2 * (20 + 20 + 10 + 10)},
    {"tT10lcAddedAoCalibrator", 0x2890, {36, 37, 38, 39, 46, 47, 48, 49}, 2 * (20 + 20 + 20 + 10)},
    {"tT10lc16BitNoAoCalibrator", 0x28B0, {}, 0},
    {"tKSCalibrator", 0x24B0, {}, 0},
    {"tQUBX2730Calibrator", 0x0329, {}, 0},
};
const std::vector<u32> kAIConstants = {20, 22, 23, 24};
constexpr u32 kParkingReadings = 3 * 2 * 2;
constexpr u32 kAIReadings = 4 * 20;
constexpr f64 kReferenceVolts = 4.99;
constexpr f64 kCodesPerVolt = 6553.6;  // +-5 V in 16 bits

class tEmulatedBench : public nTestSupport::tEmulatedCalibratorBench {
 public:
  explicit tEmulatedBench(const tBoardCase& c, f64 adcOffset = 0.0)
      : tEmulatedCalibratorBench(c.calibrator, c.productID, adcOffset) {}
};

// The readings of a calibrated board: the reference and ground within one LSB of their ideal
// codes; each AO output within one step of its searched caldacs.
void expectCalibrated(tEmulatedBench& bench, const tBoardCase& c) {
  EXPECT_NEAR(bench.reading(261, 257, 1.0f), kReferenceVolts * kCodesPerVolt, 1.0);
  EXPECT_NEAR(bench.reading(256, 256, 1.0f), 0.0, 1.0);
  EXPECT_NEAR(bench.reading(256, 256, 100.0f), 0.0, 1.0);
  if (c.aoConstants.empty()) return;
  const bool dac16 = bench.emulated->model().dacBits == 16;
  const bool fineOffset = c.productID == 0x28C0;
  const u16 gainCode = dac16 ? 16250 : 995;
  const f64 gainTarget = dac16 ? 65000.0 : 63680.0;
  const f64 offsetStep =
      (fineOffset ? tCalibrationCircuit::kAOOffsetFine : tCalibrationCircuit::kAOOffsetCoarse) * 100 * kCodesPerVolt;
  const f64 lsbVolts = 20.0 / (dac16 ? 65536.0 : 4096.0);
  for (u32 channel : {0u, 1u}) {
    SCOPED_TRACE(channel);
    const f64 gain =
        bench.aoReading(channel, gainCode, 1.0f) - bench.aoReading(channel, static_cast<u16>(-gainCode), 1.0f);
    EXPECT_NEAR(gain, gainTarget, gainTarget * tCalibrationCircuit::kAOGainCoarse);
    EXPECT_NEAR(bench.aoReading(channel, 0, 100.0f), 0.0, offsetStep);
    if (!fineOffset) {
      const f64 carry = bench.aoReading(channel, 0xFFFF, 100.0f) - bench.aoReading(channel, 0, 100.0f);
      EXPECT_NEAR(carry, 0.0, tCalibrationCircuit::kAOLinearityLSB * lsbVolts * 100 * kCodesPerVolt);
    }
  }
}

class tEmulatedSixteenBitTest : public ::testing::TestWithParam<tBoardCase> {};

TEST_P(tEmulatedSixteenBitTest, SelfCalibrationLeavesTheBoardCalibrated) {
  const tBoardCase& c = GetParam();
  tEmulatedBench bench(c);
  const f64 before = bench.reading(261, 257, 1.0f);
  ASSERT_GT(std::fabs(before - kReferenceVolts * kCodesPerVolt), 20.0);  // a real error to remove
  const f64 readingsBefore = bench.readingsTaken();
  bench.calibrator->selfCalibrate(bench.status);
  ASSERT_EQ(bench.status.getCode(), 0);
  EXPECT_EQ(bench.readingsTaken() - readingsBefore, kParkingReadings + kAIReadings + c.aoReadings);

  std::vector<u32> written = kAIConstants;
  written.insert(written.end(), c.aoConstants.begin(), c.aoConstants.end());
  for (u32 k : written) EXPECT_EQ(bench.image->workingConstant(k), bench.caldac(k)) << k;
  for (u32 k = 20; k <= 55; ++k) {
    if (std::find(written.begin(), written.end(), k) == written.end()) {
      EXPECT_EQ(bench.image->workingConstant(k), 128u) << k;
    }
  }
  // Bag code 300 once, after the AI searches and before the AO ones; none without AO.
  const std::vector<size_t> reloads = bench.aiBagReloads();
  ASSERT_EQ(reloads.size(), c.aoConstants.empty() ? 0u : 1u);
  if (!reloads.empty()) {
    const std::vector<nTarnEmu::tCaldacWrite> log = bench.emulated->calibration().caldacLog();
    for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].caldac >= 34, i >= reloads[0] + 14) << i;
  }
  expectCalibrated(bench, c);
}

TEST_P(tEmulatedSixteenBitTest, ExternalCalibrationAgainstSevenVoltsStoresTheBoardReference) {
  const tBoardCase& c = GetParam();
  tEmulatedBench bench(c);
  // The working set first holds a self-calibration, as a board's does when it comes to be
  // calibrated externally: code 300 reloads the AI bag from it before the AO steps.
  bench.calibrator->selfCalibrate(bench.status);
  ASSERT_EQ(bench.status.getCode(), 0);
  bench.emulated->calibration().clearCaldacLog();
  std::vector<u16> working;
  for (u32 k : kAIConstants) working.push_back(bench.image->workingConstant(k));

  bench.emulated->connectExternalReference(7.0);
  bench.calibrator->externalCalibrate(7.0, bench.status);
  ASSERT_EQ(bench.status.getCode(), 0);
  // The ratio of two 10000-sample readings: within six standard deviations of the noise.
  const f64 measured = dynamic_cast<tT10lc16BitCalibrator*>(bench.calibrator)->referenceVolts();
  EXPECT_NEAR(measured, kReferenceVolts, 1.5e-5);
  // Constant 9 in the family's encoding, of the external-calibration set: self-calibration's
  // target from it is the reference reading of the emulated board.
  const i16 stored = static_cast<i16>(bench.image->externalConstant(9));
  EXPECT_EQ(stored, static_cast<i16>(std::trunc((measured * 65536 / 10 - 32768) * 256)));
  EXPECT_NEAR(referenceTarget16Bit(stored), kReferenceVolts * kCodesPerVolt, 0.1);
  // The AI constants hold what the AI step left; the working set is as the self-calibration left it.
  const std::vector<size_t> reloads = bench.aiBagReloads();
  ASSERT_EQ(reloads.size(), 1u);
  const std::vector<nTarnEmu::tCaldacWrite> log = bench.emulated->calibration().caldacLog();
  for (size_t j = 0; j < kAIConstants.size(); ++j) {
    const u32 k = kAIConstants[j];
    u32 last = 0;
    for (size_t i = 0; i < reloads[0]; ++i)
      if (log[i].caldac == k) last = log[i].code;
    EXPECT_EQ(bench.image->externalConstant(k), last) << k;
    EXPECT_EQ(bench.image->workingConstant(k), working[j]) << k;
  }
  // As the calibration manager finishes an external run: the external set becomes the working set
  // (request 273) and every bag reloads (code 300).
  tStatus2 s;
  sendBareEEPROMRequest(*bench.eeprom, 273, s);
  bench.caldacs->sendCode300ToAllBags(s);
  ASSERT_EQ(s.getCode(), 0);
  expectCalibrated(bench, c);
}

INSTANTIATE_TEST_SUITE_P(Boards, tEmulatedSixteenBitTest, ::testing::ValuesIn(kBoards),
                         [](const auto& info) { return std::string(info.param.calibrator); });

TEST(tEmulatedSixteenBitFailureTest, APregainOffsetBeyondItsCaldacsStopsTheWritesAfterIt) {
  // 20 mV at the input: more than caldacs 22 and 23 together can trim.
  tEmulatedBench bench(kBoards[0], 0.02);
  bench.calibrator->selfCalibrate(bench.status);
  EXPECT_EQ(bench.status.getCode(), -200157);
  EXPECT_EQ(bench.image->workingConstant(20), bench.caldac(20));
  EXPECT_NE(bench.image->workingConstant(20), 128u);
  for (u32 k : {22u, 23u, 24u, 36u, 37u, 39u, 46u, 47u, 49u}) EXPECT_EQ(bench.image->workingConstant(k), 128u) << k;
  EXPECT_EQ(bench.caldac(23), 128u);  // its preset, and nothing after the failed search of 22
  EXPECT_EQ(bench.caldac(37), 128u);
  EXPECT_TRUE(bench.aiBagReloads().empty());
}
}  // namespace
