// The three calibration runtime managers together on an emulated board that left the factory
// mis-calibrated: a caldac written through the serial-DAC manager moves what the AI manager reads
// as the analog model says, and AO codes written through the AO manager read back on the loopbacks.
#include "calibrationBench.h"
#include "qvtnru/calibration/tAIRuntimeManager.h"
#include "qvtnru/calibration/tAORuntimeManager.h"
#include "qvtnru/calibration/tSerialDACRuntimeManager.h"

using namespace nQVTNR100;
using nQVMDBG100::tStatus2;
using nTarnEmu::tCalibrationScanEntry;

namespace {
// A bound is its first number times ten to the power of the second: {50, -3, 1} is 0.05 V, the
// `high` that goes with kFiftyMillivolts below.
const tExactInterval kTenVolts{{-10, 0, 1}, {10, 0, 1}};
const tExactInterval kFiftyMillivolts{{-50, -3, 1}, {50, -3, 1}};  // gain 100 on this board
const tExactInterval kUnipolarTen{{0, 0, 1}, {10, 0, 1}};

// Describes one input twice: `range` goes to the AI manager, `high` and `unipolar` go to the
// model. They must describe the same range, or reading and prediction are on different scales.
struct tMeasurement {
  u32 positive;
  u32 negative;
  const tExactInterval* range;
  f64 high;
  bool unipolar;
};

class CalibrationLoop : public nTestSupport::CalibrationBench {
 protected:
  // The order matters: the base starts the library, the device has to exist before proxy() and
  // guid() can refer to it, and the managers are then built from those two.
  void SetUp() override {
    CalibrationBench::SetUp();
    ASSERT_TRUE(makeDevice(0x18B0));  // PCI-7432T
    circuit().applyFactoryErrors();
    circuit().setNoise(5);
    tStatus2 status;
    ai = std::make_unique<tAIRuntimeManager>(proxy(), board, status);
    dacs = std::make_unique<tSerialDACRuntimeManager>("", guid(), status);
    dacs->open(status);
    ao = std::make_unique<tAORuntimeManager>("", guid(), board, status);
    // The same status passes through the three constructors and open, so one check covers them.
    ASSERT_EQ(status.getCode(), 0);
  }
  void TearDown() override {
    // The managers go before the base destroys the device and shuts the library down, because they
    // were built on that device.
    ai.reset();
    dacs.reset();
    ao.reset();
    CalibrationBench::TearDown();
  }
  f64 read(const tMeasurement& m) {
    tStatus2 status;
    // Averages 1000 samples, which keeps the added noise small against the tolerances of 0.1 and
    // 0.2 codes used below.
    ai->configureChannel(m.positive, m.negative, m.range, 1, 100, 1000, status, 0, 0, 0);
    f64 average = 0;
    ai->readAverages(&average, status);
    EXPECT_EQ(status.getCode(), 0);
    return average;
  }
  // Computed from the emulated board's state at the time of the call, so it has to be called while
  // the caldac and AO codes are still those of the reading it is compared with.
  f64 model(const tMeasurement& m) {
    return circuit().idealCode(tCalibrationScanEntry{m.positive, m.negative, m.high, m.unipolar});
  }
  void setCaldac(i32 caldac, u32 code) {
    tStatus2 status;
    dacs->selectCaldac(caldac, status);
    dacs->write(code, status);
    EXPECT_EQ(status.getCode(), 0);
  }

  std::unique_ptr<tAIRuntimeManager> ai;
  std::unique_ptr<tSerialDACRuntimeManager> dacs;
  std::unique_ptr<tAORuntimeManager> ao;
};
}  // namespace

TEST_F(CalibrationLoop, CaldacsMoveTheReadingAsTheModelSays) {
  const tMeasurement reference{nTarnEmu::kInputReference, nTarnEmu::kInputAIGround, &kTenVolts, 10.0, false};
  const tMeasurement groundFine{256, 256, &kFiftyMillivolts, 0.05, false};
  const tMeasurement ground{256, 256, &kTenVolts, 10.0, false};
  const tMeasurement groundUnipolar{256, 256, &kUnipolarTen, 10.0, true};
  const tMeasurement ao0Fine{nTarnEmu::kInputAOLoopback0, 256, &kFiftyMillivolts, 0.05, false};
  const tMeasurement ao0{nTarnEmu::kInputAOLoopback0, 256, &kTenVolts, 10.0, false};
  // One step of `caldac` between two codes, seen through `measurement` while AO channel 0 outputs
  // `aoCode`.
  struct tCase {
    i32 caldac;
    u32 from;
    u32 to;
    const tMeasurement* measurement;
    u16 aoCode;
  };
  // The 50 mV range is used for caldacs 22, 23 and 39, and the unipolar range for 32. Caldac 37 is
  // tested with AO code 0x4000, the others with 0.
  const tCase cases[] = {
      {20, 100, 160, &reference, 0},      {21, 0, 255, &reference, 0},  {22, 120, 136, &groundFine, 0},
      {23, 0, 255, &groundFine, 0},       {24, 120, 136, &ground, 0},   {25, 0, 255, &ground, 0},
      {32, 140, 180, &groundUnipolar, 0}, {37, 100, 160, &ao0, 0x4000}, {39, 136, 120, &ao0Fine, 0},
  };
  tStatus2 status;
  ao->configureChannel(0, 0, 1, 0, 0, 0, status);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.caldac);
    ao->writeCode(0, c.aoCode, status);
    setCaldac(c.caldac, c.from);
    const f64 before = read(*c.measurement);
    const f64 expectedBefore = model(*c.measurement);
    setCaldac(c.caldac, c.to);
    const f64 after = read(*c.measurement);
    const f64 expectedAfter = model(*c.measurement);
    // Guards the next check: if the model did not move, two unchanged readings would agree with it
    // and prove nothing.
    EXPECT_GT(expectedAfter - expectedBefore, 1.0);  // up from `from` to `to` (39 falls with its code)
    // Comparing changes instead of absolute readings cancels an offset common to both readings.
    EXPECT_NEAR(after - before, expectedAfter - expectedBefore, 0.2);
    // The rows share one board, so a caldac is left near the middle of its step and not at an end:
    // caldac 20 goes to (100 + 160) / 2 = 130.
    setCaldac(c.caldac, (c.from + c.to) / 2);
  }
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(CalibrationLoop, AOCodesReadBackOnTheLoopbacks) {
  struct tCase {
    u32 channel;
    u32 word;  // 1 bipolar, 0 unipolar
    u16 code;
  };
  // Channel 1 gets 0xC000 under both polarity words. The same bits are -16384 as a signed 16-bit
  // number and 49152 as an unsigned one, so a wrong polarity would show in the reading.
  const tCase cases[] = {{0, 1, 0x4000}, {1, 1, 0xC000}, {1, 0, 0xC000}, {0, 0, 0x1000}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.code);
    tStatus2 status;
    ao->configureChannel(c.channel, 0, c.word, 0, 0, 0, status);
    ao->writeCode(c.channel, c.code, status);
    ASSERT_EQ(status.getCode(), 0);
    // The loopback inputs are numbered consecutively, so adding the channel picks the right one.
    // The AI side stays bipolar even for a unipolar output.
    const tMeasurement loopback{nTarnEmu::kInputAOLoopback0 + c.channel, 256, &kTenVolts, 10.0, false};
    EXPECT_NEAR(read(loopback), model(loopback), 0.1);
  }
}
