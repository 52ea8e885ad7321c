// The board temperature from the sensor channel, and the code-to-volts scalar.
#include "managerHarness.h"
#include "qvtnru/calibration/tLM50CalibrationTemperature.h"
#include "qvtnru/device/tTNCalibrationTemperatureDataScalar.h"

namespace {
using namespace nManagerHarness;
using nQVTNR100::tLM50CalibrationTemperature;
using nQVTNR100::tTNCalibrationTemperatureDataScalar;

// Walks the table and compares model names. It gives null when no entry matches, so a caller must
// check the result before using it.
const nQVTNR100::tBoardDescriptor* boardOf(const char* model) {
  for (const auto* b : nQVTNR100::kBoardDescriptorTable)
    if (std::string(b->modelName) == model) return b;
  return nullptr;
}

TEST(TemperatureScalar, ConvertsCodesOnTheBoardsResolution) {
  tStatus2 s;
  const auto* sixteen = nQVTNR100::findBoard(kBoard, s);
  tTNCalibrationTemperatureDataScalar scalar16(sixteen);
  // Both resolutions span 20 V: 2457.6 * 20 / 65536 = 0.75 here, and 153.6 * 20 / 4096 = 0.75 for
  // the 12-bit board below.
  EXPECT_DOUBLE_EQ(scalar16.scale(2457.6), 0.75);
  EXPECT_EQ(scalar16.scale(0.0), 0.0);
  for (const auto* b : nQVTNR100::kBoardDescriptorTable)
    if (b->ai->converter->adc->resolutionBits == 12) {
      EXPECT_DOUBLE_EQ(tTNCalibrationTemperatureDataScalar(b).scale(153.6), 0.75) << b->modelName;
      break;
    }
  EXPECT_EQ(tTNCalibrationTemperatureDataScalar(nullptr).scale(100.0), 0.0);
}

class LM50Temperature : public ManagerTest {
 protected:
  // Setup errors go to a status of their own, which must stay 0, so `s` holds only what
  // getTemperature itself reports.
  f64 measure(const nQVTNR100::tBoardDescriptor* board, tStatus2& s, u32 simulated = 0) {
    auto& d = device();
    tStatus2 setUp;
    nQVMRL120::tDriverProxy proxy(d.board().deviceGUID(), nullptr, setUp);
    tTNCalibrationTemperatureDataScalar scalar(board);
    tLM50CalibrationTemperature temperature(proxy, board, &scalar, simulated, setUp);
    EXPECT_EQ(setUp.getCode(), 0);
    return temperature.getTemperature(s);
  }
};

TEST_F(LM50Temperature, MeansThousandSamplesOfTheSensorChannel) {
  tStatus2 s;
  const auto* board = nQVTNR100::findBoard(kBoard, s);
  // The five codes sum to 12288, and 1000 samples is a multiple of five, so repeating them keeps
  // the mean exact. The sensor gives 0.5 V at 0 degrees and 10 mV per degree: (0.75 - 0.5) * 100 =
  // 25.
  tLogAI::codes = {2457, 2458, 2458, 2457, 2458};  // mean 2457.6: 0.75 V
  EXPECT_NEAR(measure(board, s), 25.0, 1e-9);
  EXPECT_EQ(s.getCode(), 0);
  const tLog expected = {"new ai",
                         "ai configure 264/257 divisor " +
                             std::to_string(board->ai->converter->convertPeriodOneChannel) + " samples 1000",
                         "ai read", "ai close"};
  EXPECT_EQ(log, expected);
}

TEST_F(LM50Temperature, ShortReadFails) {
  tStatus2 s;
  tLogAI::codes = {2457};
  // One sample short of the 1000 requested is already an error.
  tLogAI::answered = 999;
  measure(nQVTNR100::findBoard(kBoard, s), s);
  EXPECT_EQ(s.getCode(), -200338);
  EXPECT_EQ(log.back(), "ai close");  // the manager is closed all the same
}

// A simulated board gives 0.0 with no error, while the other cases give 0.0 with -200338, so the
// status has to be read along with the value. The empty log shows that no case got as far as
// creating an AI manager.
TEST_F(LM50Temperature, MeasuresNothingForSimulatedSensorlessOrMissingBoards) {
  tStatus2 sim;
  EXPECT_EQ(measure(nQVTNR100::findBoard(kBoard, sim), sim, 1), 0.0);
  EXPECT_EQ(sim.getCode(), 0);
  const auto* sensorless = boardOf("PCI-7524");
  ASSERT_NE(sensorless, nullptr);
  tStatus2 kind;
  EXPECT_EQ(measure(sensorless, kind), 0.0);
  EXPECT_EQ(kind.getCode(), -200338);
  tStatus2 none;
  EXPECT_EQ(measure(nullptr, none), 0.0);
  EXPECT_EQ(none.getCode(), -200338);
  tLM50CalibrationTemperature unset;  // as the registered create function builds it
  tStatus2 unsetStatus;
  EXPECT_EQ(unset.getTemperature(unsetStatus), 0.0);
  EXPECT_EQ(unsetStatus.getCode(), -200338);
  EXPECT_TRUE(log.empty());
}
}  // namespace

namespace {
TEST_F(LM50Temperature, ReadsTheEmulatedSensorThroughTheLibrarysAIRuntime) {
  nQVTNR100::setCalibrationRuntimes(nullptr);
  tStatus2 s;
  const f64 celsius = measure(nQVTNR100::findBoard(kBoard, s), s);
  EXPECT_EQ(s.getCode(), 0);
  // One 16-bit code is 20 / 65536 V, about 0.03 degrees, so this tolerance covers about 16 codes.
  EXPECT_NEAR(celsius, 25.0, 0.5);
}
}  // namespace
