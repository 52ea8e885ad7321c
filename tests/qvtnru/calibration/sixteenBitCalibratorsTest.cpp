// The six calibrators of the 16-bit family driven with recording AI, AO and caldac managers over a
// linear board model, and the real EEPROM manager on an emulated board's EEPROM image: the order of
// a calibration, the constants it stores, the bag code, the reference measurement and the rule
// that nothing is written after a failed search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

#include "emulator/tEmulatedDevice.h"
#include "framework/pal/clock.h"
#include "framework/supervisors/tTarnSeriesEEPROMSupervisor.h"
#include "qvtnru/calibration/t7524Calibrator.h"
#include "qvtnru/calibration/tKSCalibrator.h"
#include "qvtnru/calibration/tQUBX2730Calibrator.h"
#include "qvtnru/calibration/tT10lc16BitNoAoCalibrator.h"
#include "qvtnru/calibration/tT10lcAddedAoCalibrator.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "tests/qvtnru/calibration/fakeSixteenBitCircuit.h"
#include "tests/qvtnru/calibration/fakeCalibratorBench.h"

using namespace nCalibrationFakes;
using namespace nQVTNR100;

namespace {
// One row describes a calibrator class and what its runs must produce. dacBits and aoConstants go
// together: a row without AO has 0 and an empty list, and the tests branch on the first and count
// with the second.
struct tClassCase {
  const char* name;
  u32 productID;
  std::function<tT10lc16BitCalibrator*()> make;
  u32 dacBits;                       // 0: no AO
  std::vector<u32> aoConstants;      // in the order the AO step writes them
  std::pair<u32, u32> externalPair;  // where the user's reference is measured
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const tClassCase& c, std::ostream* os) { *os << c.name; }

// Each call of the returned function allocates a new calibrator, seen through its base class. The
// caller owns the pointer; the bench puts it in a unique_ptr.
template <class T>
std::function<tT10lc16BitCalibrator*()> maker() {
  return [] { return new T(); };
}

// The single-case tests below pick rows by position (0, 1 and 3), so a new row belongs at the end.
const tClassCase kClasses[] = {
    {"tT10lc16BitCalibrator", 0x2C80, maker<tT10lc16BitCalibrator>(), 12, {36, 37, 39, 46, 47, 49}, {0, 8}},
    {"t7524Calibrator", 0x28C0, maker<t7524Calibrator>(), 16, {37, 38, 39, 36, 47, 48, 49, 46}, {0, 8}},
    {"tT10lcAddedAoCalibrator", 0x2890, maker<tT10lcAddedAoCalibrator>(), 16, {36, 37, 38, 39, 46, 47, 48, 49}, {0, 8}},
    {"tT10lc16BitNoAoCalibrator", 0x28B0, maker<tT10lc16BitNoAoCalibrator>(), 0, {}, {0, 8}},
    {"tKSCalibrator", 0x24B0, maker<tKSCalibrator>(), 0, {}, {301, 300}},
    {"tQUBX2730Calibrator", 0x0329, maker<tQUBX2730Calibrator>(), 0, {}, {301, 300}},
};
// A constant has the same number as the caldac whose code it stores, so one k indexes both the
// EEPROM and the fake caldacs.
const std::vector<u32> kAIConstants = {20, 22, 23, 24};

using tRequest = nTestSupport::tEEPROMRequest;

class tCalibratorBench : public nTestSupport::tFakeCalibratorBench {
 public:
  // The base class is built first, so caldacs and ao already exist when the circuit binds to them.
  // The calibrator is made and initialized last, once the circuit is installed in the AI fake.
  explicit tCalibratorBench(const tClassCase& c, f64 referenceVolts = 4.99)
      : tFakeCalibratorBench(c.productID, contentsWith(referenceVolts)), circuit{caldacs, ao} {
    // A class without AO still gives the circuit a valid width; 12 is only a filler there, since
    // its runs make no AO write.
    circuit.dacBits = c.dacBits ? c.dacBits : 12;
    circuit.install(ai);
    calibrator.reset(c.make());
    initialize(*calibrator);
  }
  // Static because it runs in the base-class initializer, before any member of this class exists.
  static nTarnEmu::tEEPROMContents contentsWith(f64 referenceVolts) {
    nTarnEmu::tEEPROMContents contents;
    contents.referenceVolts = referenceVolts;
    return contents;
  }

  tSixteenBitCircuit circuit;
  std::unique_ptr<tT10lc16BitCalibrator> calibrator;
};

class tSixteenBitClassTest : public ::testing::TestWithParam<tClassCase> {};

TEST_P(tSixteenBitClassTest, SelfCalibrationSearchesEveryCaldacAndStoresItsCode) {
  const tClassCase& c = GetParam();
  tCalibratorBench bench(c);
  bench.calibrator->selfCalibrate(bench.status);
  ASSERT_EQ(bench.status.getCode(), 0);
  EXPECT_EQ(bench.eeprom->getCurrentMode(), 14693u);
  EXPECT_EQ(bench.context.scanWord(), 1u);
  EXPECT_EQ(bench.context.divisor(), bench.board->ai->converter->convertPeriodOneChannel);
  EXPECT_EQ(bench.context.samples(), 1000u);

  // Presets of 20, 24, 22, 23, then the parking test of 20 (rising: back to 0).
  const std::vector<tFakeCaldacs::tWrite> first(bench.caldacs.writes.begin(), bench.caldacs.writes.begin() + 7);
  EXPECT_EQ(first, (std::vector<tFakeCaldacs::tWrite>{
                       {20, 128}, {24, 128}, {22, 128}, {23, 128}, {20, 0}, {20, 255}, {20, 0}}));

  // Every constant holds its caldac's final code; the AI ones land where the model is ideal.
  std::vector<u32> written = kAIConstants;
  written.insert(written.end(), c.aoConstants.begin(), c.aoConstants.end());
  for (u32 k : written) EXPECT_EQ(bench.device->eeprom().workingConstant(k), bench.caldacs.code(k)) << k;
  EXPECT_NEAR(bench.caldacs.code(20), 145, 1);
  EXPECT_NEAR(bench.caldacs.code(24), 153, 1);
  // Caldacs 22 and 23 trim the pregain offset together, so the test checks their joint result to
  // within one fine step rather than a code for each.
  EXPECT_NEAR(bench.circuit.pregain(), 0.0, tSixteenBitCircuit::kPregainFineStep);
  // With the loop above, the count rules out extra writes: the 0x2C80 row gives 4 + 6 = 10.
  EXPECT_EQ(bench.constantWrites().size(), written.size());

  if (c.dacBits == 0) {
    EXPECT_TRUE(bench.caldacs.bagCodes.empty());
    EXPECT_TRUE(bench.ao.configs.empty() && bench.ao.writes.empty());
    return;
  }
  // Bag code 300 once, between the last AI write and the first AO caldac write.
  ASSERT_EQ(bench.caldacs.bagCodes, (std::vector<std::string>{"300 AI"}));
  const auto& writes = bench.caldacs.writes;
  // The AI caldacs are 20 to 24 and the AO ones 36 to 49, so 34 separates the two groups. The
  // index found is also the number of writes made before the AO step.
  const size_t firstAO =
      std::find_if(writes.begin(), writes.end(), [](const auto& w) { return w.caldac >= 34; }) - writes.begin();
  EXPECT_EQ(bench.caldacs.bagCodeWrites[0], firstAO);
  EXPECT_TRUE(std::all_of(writes.begin() + firstAO, writes.end(), [](const auto& w) { return w.caldac >= 34; }));
}

TEST_P(tSixteenBitClassTest, ExternalCalibrationMeasuresTheReferenceAndStoresConstant9) {
  const tClassCase& c = GetParam();
  tCalibratorBench bench(c);
  // Read before the run, to show later that an external calibration leaves the working copy of
  // constant 9 alone.
  const u16 factoryReference = bench.device->eeprom().workingConstant(9);
  bench.calibrator->externalCalibrate(7.0, bench.status);
  ASSERT_EQ(bench.status.getCode(), 0);
  EXPECT_EQ(bench.eeprom->getCurrentMode(), 14694u);
  EXPECT_NEAR(bench.calibrator->referenceVolts(), 4.99, 1e-9);
  // trunc((4.99 x 65536 / 10 - 32768) x 256) = -16777, in the external-calibration set.
  EXPECT_EQ(bench.device->eeprom().externalConstant(9), static_cast<u16>(-16777));
  EXPECT_EQ(bench.device->eeprom().workingConstant(9), factoryReference);
  for (u32 k : kAIConstants) EXPECT_EQ(bench.device->eeprom().externalConstant(k), bench.caldacs.code(k)) << k;

  // The two reference readings: 10000 samples at scan word 0 on the +-10 V range.
  std::set<std::pair<u32, u32>> measured;
  // The sample count of 10000 picks out the reference measurement from the other readings.
  // Collecting pairs in a set drops repeats and order, so only which inputs were measured is
  // checked, the ground pair 256/256 among them.
  for (const tAIConfig& r : bench.ai.readConfigs)
    if (r.samples == 10000) {
      measured.insert({r.first, r.second});
      EXPECT_EQ(r.scanWord, 0u);
      EXPECT_DOUBLE_EQ(tExactValue::toDouble(r.range->high), 10.0);
    }
  EXPECT_EQ(measured, (std::set<std::pair<u32, u32>>{c.externalPair, {261, 257}, {256, 256}}));

  // Bag code 300 before constant 9 (the fifth constant written), the AO step after it.
  const std::vector<tRequest> writes = bench.constantWrites();
  // Four AI constants and constant 9 make the 5. This has to be an ASSERT because the next lines
  // index the vector.
  ASSERT_EQ(writes.size(), 5 + c.aoConstants.size());
  EXPECT_EQ(writes[3].bagCodes, 0u);
  EXPECT_EQ(writes[4].bagCodes, 1u);
  // This holds for the classes without AO too, unlike self-calibration, where they send no bag
  // code.
  EXPECT_EQ(bench.caldacs.bagCodes.size(), 1u);
  EXPECT_EQ(bench.ao.writes.empty(), c.dacBits == 0);
}

// The class name becomes the test suffix, so it must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Classes, tSixteenBitClassTest, ::testing::ValuesIn(kClasses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(tSixteenBitCalibratorTest, TheReferenceIsTheRatioOfTheTwoReadingsTimesTheUserReference) {
  tCalibratorBench bench(kClasses[3]);
  // The readings give 7.5 / 5.0 x 5.0 = 7.5. The EEPROM contents still say 4.99, so the result can
  // only come from the measurement, and a gain error common to both readings cancels in the ratio.
  bench.circuit.referenceVolts = 7.5;
  bench.circuit.externalVolts = 5.0;
  bench.calibrator->externalCalibrate(5.0, bench.status);
  EXPECT_DOUBLE_EQ(bench.calibrator->referenceVolts(), 7.5);
}

TEST(tSixteenBitCalibratorTest, ACaldacThatCannotBracketKeepsEarlierConstantsAndWritesNoneAfter) {
  tCalibratorBench bench(kClasses[0]);
  bench.circuit.deadCaldac = 23;
  bench.calibrator->selfCalibrate(bench.status);
  EXPECT_EQ(bench.status.getCode(), -200157);
  EXPECT_STREQ(bench.status.getFile(), "source/qvmfxr/cal/tDACCalibrator");

  const nTarnEmu::tEEPROMImage& image = bench.device->eeprom();
  EXPECT_EQ(image.workingConstant(20), bench.caldacs.code(20));
  EXPECT_EQ(image.workingConstant(22), bench.caldacs.code(22));
  // Without this check, the comparison of constant 20 with its caldac would also pass if both
  // still held the preset 128.
  EXPECT_NE(image.workingConstant(20), 128u);
  // Caldac 24 comes after 23 in the search order, so its constant keeps the initial 128 along with
  // the AO ones.
  for (u32 k : {23u, 24u, 36u, 37u, 39u, 46u, 47u, 49u}) EXPECT_EQ(image.workingConstant(k), 128u) << k;
  EXPECT_EQ(bench.constantWrites().size(), 2u);

  // The failed search made its two end writes; nothing was written after them.
  const auto& writes = bench.caldacs.writes;
  EXPECT_EQ(writes[writes.size() - 2], (tFakeCaldacs::tWrite{23, 0}));
  EXPECT_EQ(writes.back(), (tFakeCaldacs::tWrite{23, 255}));
  EXPECT_TRUE(bench.caldacs.bagCodes.empty());
  EXPECT_TRUE(bench.ao.configs.empty() && bench.ao.writes.empty());
}

TEST(tSixteenBitCalibratorTest, AnEEPROMHeldElsewhereStopsTheCalibrationBeforeAnyCaldacWrite) {
  tCalibratorBench bench(kClasses[1]);
  // The holder has its own status, so the calibrator starts with a clean one and the error seen
  // below is its own.
  tStatus2 other;
  tEEPROMRuntimeManager holder("", bench.device->board().deviceGUID(), 0x28C0, other);
  holder.open(14693, other);
  holder.start(other);
  ASSERT_EQ(other.getCode(), 0);
  // Drops the requests made while the holder took the EEPROM, so that the checks below see only
  // those of the calibration.
  bench.requests.clear();
  bench.calibrator->selfCalibrate(bench.status);
  EXPECT_EQ(bench.status.getCode(), -200324);
  EXPECT_TRUE(bench.caldacs.writes.empty());
  EXPECT_TRUE(bench.caldacs.bagCodes.empty());
  EXPECT_TRUE(bench.ao.writes.empty());
  EXPECT_TRUE(bench.requestCodes(267).empty());
  // A fresh status is used for the release because bench.status already carries the error.
  tStatus2 stop;
  holder.stop(stop);
}

TEST(tSixteenBitCalibratorTest, AnIncomingErrorDoesNothing) {
  tCalibratorBench bench(kClasses[0]);
  // Both calls get the same status in turn. The code must come through unchanged, with no EEPROM
  // request, caldac write or AI reading.
  bench.status.setCode(-9);
  bench.calibrator->selfCalibrate(bench.status);
  bench.calibrator->externalCalibrate(7.0, bench.status);
  EXPECT_EQ(bench.status.getCode(), -9);
  EXPECT_TRUE(bench.requests.empty());
  EXPECT_TRUE(bench.caldacs.writes.empty());
  EXPECT_EQ(bench.ai.reads, 0u);
}
}  // namespace
