// The calibrators of the 756x, 12-bit, XT3 and XT50 boards, each on an emulated board of its class
// that leaves the factory mis-calibrated and noisy: self-calibration and external calibration end
// with the onboard reference and ground reading within one LSB of their codes and every constant
// holding its caldac's code; a search that cannot bracket stops every later write.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/qvtnru/calibration/emulatedCalibratorBench.h"

using namespace nQVTNR100;
using nQVMDBG100::tStatus2;

namespace {
constexpr f64 kReferenceVolts = 4.99;

struct tBoardCase {
  const char* calibrator;
  u32 productID;
  f64 codesPerVolt;  // of the bipolar gain-1 range
  std::vector<u32> finalConstants;  // constants that hold their caldac's final code after a self-calibration
};
void PrintTo(const tBoardCase& c, std::ostream* os) { *os << c.calibrator; }

const tBoardCase kBoards[] = {
    {"t756xCalibrator", 0x1330, 3276.8, {20, 21, 22, 24, 25, 37, 39, 47, 49}},
    {"t756xNoAoCalibrator", 0x1270, 3276.8, {20, 21, 22, 24, 25}},
    {"tT10lc12BitCalibrator", 0x2A70, 409.6, {20, 22, 23, 24, 36, 37, 39, 46, 47, 49}},
    {"tT10lc12BitNoAoCalibrator", 0x2A60, 409.6, {20, 22, 23, 24}},
    {"tT2Calibrator", 0x1350, 409.6, {20, 22, 24, 32, 36, 37, 39, 46, 47, 49}},
    {"tT2noAOCalibrator", 0x02C4, 409.6, {20, 22, 24, 32, 36, 37, 39, 46, 47, 49}},
    {"tXT3Calibrator", 0x18B0, 6553.6, {20, 21, 22, 23, 24, 25, 32, 33, 36, 37, 38, 39, 46, 47, 48, 49}},
    {"tXT50Calibrator", 0x0162, 3276.8, {20, 21, 22, 24, 37, 39, 47, 49}},
};

class tFamilyEmulatedBench : public nTestSupport::tEmulatedCalibratorBench {
 public:
  explicit tFamilyEmulatedBench(const tBoardCase& c, f64 adcOffset = 0.0)
      : tEmulatedCalibratorBench(c.calibrator, c.productID, adcOffset) {}
};

class tFamilyEmulatedTest : public ::testing::TestWithParam<tBoardCase> {};

TEST_P(tFamilyEmulatedTest, SelfCalibrationLeavesTheBoardCalibrated) {
  const tBoardCase& c = GetParam();
  tFamilyEmulatedBench bench(c);
  ASSERT_GT(std::fabs(bench.reading(261, 257) - kReferenceVolts * c.codesPerVolt), 2.0);  // an error to remove
  bench.calibrator->selfCalibrate(bench.status);
  ASSERT_EQ(bench.status.getCode(), 0);
  for (u32 k : c.finalConstants) EXPECT_EQ(bench.image->workingConstant(k), bench.caldac(k)) << k;
  EXPECT_NEAR(bench.reading(261, 257), kReferenceVolts * c.codesPerVolt, 1.0);
  EXPECT_NEAR(bench.reading(256, 256), 0.0, 1.0);
}

TEST_P(tFamilyEmulatedTest, ExternalCalibrationAgainstTheUserReferenceLeavesTheBoardCalibrated) {
  const tBoardCase& c = GetParam();
  tFamilyEmulatedBench bench(c);
  // The working set first holds a self-calibration, from which code 300 reloads the AI bag before
  // the AO steps.
  bench.calibrator->selfCalibrate(bench.status);
  ASSERT_EQ(bench.status.getCode(), 0);
  bench.emulated->connectExternalReference(7.0);
  bench.calibrator->externalCalibrate(7.0, bench.status);
  ASSERT_EQ(bench.status.getCode(), 0);
  // As the calibration manager finishes an external run: the external set becomes the working set
  // (request 273) and every bag reloads (code 300).
  tStatus2 s;
  sendBareEEPROMRequest(*bench.eeprom, 273, s);
  bench.caldacs->sendCode300ToAllBags(s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_NEAR(bench.reading(261, 257), kReferenceVolts * c.codesPerVolt, 1.0);
  EXPECT_NEAR(bench.reading(256, 256), 0.0, 1.0);
  // Self-calibration from the stored reference keeps the board where it is.
  bench.calibrator->selfCalibrate(bench.status);
  ASSERT_EQ(bench.status.getCode(), 0);
  EXPECT_NEAR(bench.reading(261, 257), kReferenceVolts * c.codesPerVolt, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Boards, tFamilyEmulatedTest, ::testing::ValuesIn(kBoards),
                         [](const auto& info) { return std::string(info.param.calibrator); });

struct tFailureCase {
  u32 board;
  u32 gainConstant;  // where the search of caldac 20 before the failing one is stored
};

class tFamilyEmulatedFailureTest : public ::testing::TestWithParam<tFailureCase> {};

TEST_P(tFamilyEmulatedFailureTest, AnOffsetBeyondThePregainCaldacsStopsTheWritesAfterIt) {
  const tBoardCase& c = kBoards[GetParam().board];
  tFamilyEmulatedBench bench(c, 0.05);  // 50 mV at the input
  bench.calibrator->selfCalibrate(bench.status);
  EXPECT_EQ(bench.status.getCode(), -200157);
  EXPECT_EQ(bench.image->workingConstant(GetParam().gainConstant), bench.caldac(20));
  EXPECT_NE(bench.caldac(20), 128u);
  for (u32 k : {24u, 37u, 39u, 47u, 49u}) EXPECT_EQ(bench.image->workingConstant(k), 128u) << k;
  EXPECT_EQ(bench.caldac(37), 128u);  // no AO search after the failed one
}

INSTANTIATE_TEST_SUITE_P(Families, tFamilyEmulatedFailureTest,
                         ::testing::Values(tFailureCase{0, 31}, tFailureCase{2, 20}, tFailureCase{4, 20},
                                           tFailureCase{6, 20}, tFailureCase{7, 31}),
                         [](const auto& info) { return std::string(kBoards[info.param.board].calibrator); });
}  // namespace
