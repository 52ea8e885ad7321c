// What the board calibrators share: the constant-9 encodings of the families, the step-table
// runner over every kind of row, and the registration of the calibrator classes by name.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/pal/clock.h"
#include "qvtnru/calibration/referenceConstant.h"
#include "qvtnru/calibration/tT10lc16BitCalibrator.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/module/startupTable.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/qvtnru/calibration/calibrationFakes.h"

using namespace nCalibrationFakes;
using namespace nQVTNR100;

namespace {
TEST(tReferenceConstantTest, EachFamilyEncodesAndDecodesConstant9) {
  // 16-bit family: the ends of the 16-bit constant.
  EXPECT_EQ(referenceTarget16Bit(-32768), 32640.0);
  EXPECT_EQ(referenceTarget16Bit(32767), 32895.99609375);
  EXPECT_EQ(encodeReference16Bit(5.0), 0);
  EXPECT_EQ(encodeReference16Bit(4.99), -16777);  // truncated towards zero from -16777.2
  // 756x family: 0 gives the bipolar target 16384 (the unipolar one is twice that).
  EXPECT_EQ(referenceTarget756x(0), 16384.0);
  EXPECT_EQ(encodeReference756x(16383.5), -128);
  // The 12-bit families: 5.0 V encodes as 0 and decodes to the target 2048.
  EXPECT_EQ(encodeReference12Bit(5.0), 0);
  EXPECT_EQ(referenceTarget12Bit(0), 2048.0);
  EXPECT_EQ(encodeReferenceT2(5.0), 0);
  EXPECT_EQ(referenceTargetT2(0), 2048.0);
  // What a failed measurement leaves converts without overflow.
  EXPECT_EQ(encodeReference16Bit(0.0 / 0.0), 0);
  EXPECT_EQ(encodeReference16Bit(1.0 / 0.0), 2147483647);
  EXPECT_EQ(encodeReference16Bit(-1.0 / 0.0), -2147483647 - 1);
}

// A calibrator whose step tables are given by the test.
class tTableCalibrator : public tT10lc16BitCalibrator {
 public:
  using tTNBoardCalibrator::runSteps;
  using tTNBoardCalibrator::setGainInputs;
};

TEST(tStepRunnerTest, EveryKindOfRowReachesItsSearchWithTheTableAndTheArguments) {
  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock useClock(clock);
  tStatus2 s;
  const tBoardDescriptor* board = findBoard(0x18B0, s);  // ranges of every gain and polarity
  tFakeAI ai;
  tFakeAO ao;
  tFakeCaldacs caldacs;
  tDACCalibrator context(&ai, &ao, &caldacs, board);
  context.setMeasurement(1, 60, 1000);
  // Pair B of the sweeps reads caldac 20's code less 100, pair A reads 0.
  ai.circuit = [&](const tAIConfig& c) {
    return c.first == 300 && c.second == 256 ? f64(caldacs.code(20)) - 100.0 : 0.0;
  };
  tTableCalibrator calibrator;
  calibrator.initialize(nullptr, &caldacs, &ai, &ao, &context, board, s);
  calibrator.setGainInputs(300, 261, 300, 256);

  static constexpr tCalibrationStep kRows[] = {
      nSteps::preset(30, 7),
      nSteps::presetAndSettle(31, 9),
      nSteps::aiGainBySweepingAO(kNoConstant),
      nSteps::aiGainBySweepingCaldac(kNoConstant),
  };
  const u64 before = clock.sleepCount();
  calibrator.runSteps(std::span<const tCalibrationStep>(kRows, 2), {}, s);
  EXPECT_EQ(caldacs.writes, (std::vector<tFakeCaldacs::tWrite>{{30, 7}, {31, 9}}));
  EXPECT_GT(clock.sleepCount(), before);  // the settle after the second preset

  // The sweeps search caldac 20 with the gain inputs, the argument's target, gain and sweep end.
  caldacs.writes.clear();
  ai.configs.clear();
  calibrator.runSteps(std::span<const tCalibrationStep>(kRows + 2, 1),
                      {.target = 40.0, .sweepGain = 0.5f, .sweepStartVolts = 1.0, .sweepEndVolts = 9.0}, s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_EQ(caldacs.code(20), 140u);
  EXPECT_EQ(ao.writes[9], (tFakeAO::tWrite{0, 1842}));
  EXPECT_DOUBLE_EQ(tExactValue::toDouble(ai.configs[0].range->high), 10.0);
  EXPECT_EQ(ai.configs[1].second, 261u);

  caldacs.writes.clear();
  calibrator.runSteps(std::span<const tCalibrationStep>(kRows + 3, 1),
                      {.target = 60.0, .sweepGain = 1.0f, .sweepStartVolts = 1.0, .sweepEndVolts = 4.0}, s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_EQ(caldacs.code(20), 160u);
  EXPECT_EQ(caldacs.writesTo(37)[9], 176u);
}

TEST(tCalibratorClassesTest, TheFamilyClassesAreCreatedByNameAsBoardCalibrators) {
  runStartup();
  for (const char* name :
       {"nQVTNR100::tT10lc16BitCalibrator", "nQVTNR100::t7524Calibrator", "nQVTNR100::tT10lcAddedAoCalibrator",
        "nQVTNR100::tT10lc16BitNoAoCalibrator", "nQVTNR100::tKSCalibrator", "nQVTNR100::tQUBX2730Calibrator"}) {
    tStatus2 s;
    iZRKBoardCalibrator* calibrator = createByName<iZRKBoardCalibrator>(name, s);
    ASSERT_NE(calibrator, nullptr) << name;
    EXPECT_EQ(s.getCode(), 0);
    EXPECT_STREQ(calibrator->getClass()->getName(), name);
    EXPECT_NE(nQVORB100::castTo<tTNBoardCalibrator>(calibrator), nullptr);
    i32 code = 0;
    calibrator->getClass()->deleteInstance(calibrator, code);
    EXPECT_EQ(code, 0);
  }
  for (const char* name : {"nQVTNR100::iZRKBoardCalibrator", "nQVTNR100::tTNBoardCalibrator"}) {
    tStatus2 s;
    EXPECT_EQ(createByName<iZRKBoardCalibrator>(name, s), nullptr);
    EXPECT_EQ(s.getCode(), -88306) << name;
  }
  runTeardown();
}
}  // namespace
