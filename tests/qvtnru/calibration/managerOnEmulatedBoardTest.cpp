// The local board's calibration manager, created by name, running the board's own calibrator on an
// emulated board that leaves the factory mis-calibrated and noisy, with AI, AO and caldac managers
// that drive the board's bus windows.
#include "framework/cal/iCalibrationDataCollector.h"
#include "framework/pal/clock.h"
#include "managerHarness.h"
#include "qvtnru/calibration/tDACCalibrator.h"
#include "qvtnru/calibration/tTarnSeriesCalibrationManager.h"
#include "tests/qvtnru/calibration/emulatorCollaborators.h"

namespace {
using namespace nEmulatorCollaborators;
using nManagerHarness::kBoard;

// The 261/257 pair should read 4.99 * 6553.6 = 32702.5 codes once the board is calibrated, just
// under the signed 16-bit top of 32767.
constexpr f64 kReferenceVolts = 4.99;
constexpr f64 kCodesPerVolt = 6553.6;  // +-5 V in 16 bits
// Used twice in the external test, as the voltage put on the input and as the reference declared
// in the context. The two must stay equal, or the constants would be fitted to a wrong reference.
constexpr f64 kExternalVolts = 7.0;
const std::vector<u32> kAIConstants = {20, 22, 23, 24};

// Raw reads strobe one conversion a sample, as the averages do.
class tRawEmulatorAI : public tEmulatorAI {
 public:
  explicit tRawEmulatorAI(tWindows& windows) : tEmulatorAI(windows), windows_(windows) {}
  // readRaw is given no sample count, so the one configured here is kept for it.
  void configureChannel(u32 first, u32 second, const tExactInterval* range, u32 scanWord, u32 divisor, u32 samples,
                        tStatus2& status, u32 w7, u32 channel, u32 w9) override {
    tEmulatorAI::configureChannel(first, second, range, scanWord, divisor, samples, status, w7, channel, w9);
    samples_ = samples;
  }
  // The buffer needs room for two bytes a sample, as no size is passed to check against. Before a
  // channel is configured the count is 0 and nothing is read.
  u32 readRaw(u8* buffer, tStatus2& status) override {
    if (status.isFatal()) return 0;
    for (u32 i = 0; i < samples_; ++i) {
      // Strobe and read alternate, so that each FIFO read follows the conversion it takes.
      nQVPAL100::busWrite16(windows_.zrk->base + nQVZRK200::tMemMappedZRK::kStrobeOffset, 1);
      reinterpret_cast<u16*>(buffer)[i] =
          nQVPAL100::busRead16(windows_.board_window->base + nTarnEmu::tBoard::kAIFIFODataOffset);
    }
    return samples_;
  }

 private:
  tWindows& windows_;
  u32 samples_ = 0;
};

// Each factory method returns a new object and keeps no pointer to it, so releasing it falls to
// the receiver. The AI manager holds the windows by reference, so they must outlive it.
class tEmulatorRuntimes : public nQVTNR100::iCalibrationRuntimes {
 public:
  explicit tEmulatorRuntimes(tWindows& windows) : windows_(windows) {}
  nQVTNR100::iAIRuntimeManager* newAIManager(nQVMRL120::tDriverProxy&, const nQVTNR100::tBoardDescriptor*,
                                             tStatus2&) override {
    return new tRawEmulatorAI(windows_);
  }
  nQVTNR100::iCaldacRuntimeManager* newCaldacManager(const char*, const nQVORB100::tGUID&, tStatus2&) override {
    return new tEmulatorCaldacs(windows_);
  }
  nQVTNR100::iAORuntimeManager* newAOManager(const char*, const nQVORB100::tGUID&, const nQVTNR100::tBoardDescriptor*,
                                             tStatus2&) override {
    return new tEmulatorAO(windows_);
  }

 private:
  tWindows& windows_;
};

class EmulatedCalibration : public nManagerHarness::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    emulated = &device(u"p4ss");
    emulated->board().calibration().applyFactoryErrors();
    emulated->board().calibration().setNoise(0x5EED);
    // The runtimes keep a reference to the windows, so the windows come first. The runtimes are
    // installed before the manager exists, so that they are there whenever it asks for them.
    windows = std::make_unique<tWindows>(emulated->board());
    runtimes = std::make_unique<tEmulatorRuntimes>(*windows);
    nQVTNR100::setCalibrationRuntimes(runtimes.get());
    tStatus2 s;
    manager = nQVTNR100::createByName<nQVCAL110::iCalibrationManager>("nQVTNR100::tTarnSeriesCalibrationManager", s);
    ASSERT_NE(manager, nullptr);
    manager->attach(proxyOf(*emulated), s);
    ASSERT_EQ(s.getCode(), 0);
  }
  void TearDown() override {
    tStatus2 s;
    // The manager goes while the windows still stand, since runtime managers made for it refer to
    // them. The windows go before the base class tears down, as they were built over the emulated
    // board.
    nQVTNR100::deleteObjectByClass(manager, s);
    windows.reset();
    ManagerTest::TearDown();
  }
  // The mean code of an input pair on the gain-1 range.
  f64 reading(u32 positive, u32 negative) {
    tStatus2 s;
    const nQVTNR100::tBoardDescriptor* board = nQVTNR100::findBoard(kBoard, s);
    // Null managers are enough here, because this calibrator only looks up the range for gain 1;
    // the conversions go through the emulator AI below.
    nQVTNR100::tDACCalibrator context(nullptr, nullptr, nullptr, board);
    tEmulatorAI ai(*windows);
    ai.configureChannel(positive, negative, context.findRangeForGain(1.0f, nQVTNR100::kPolarityBipolar, s), 1, 0,
                        1000, s, 0, 0, 0);
    f64 mean = 0.0;
    ai.readAverages(&mean, s);
    EXPECT_EQ(s.getCode(), 0);
    return mean;
  }
  u16 caldac(u32 n) { return emulated->board().calibration().caldacCode(n); }
  // The virtual time in whole seconds, as the manager records it (nothing runs after the run).
  u64 nowSeconds() {
    const nQVPAL100::tSSTimeAbsolute now = clock.absoluteTime();
    // The low word is the binary fraction of a second, so its top bit means half a second or more
    // and rounds up: 12.5 s gives 13, while 12.25 s gives 12.
    return now.high + (now.low >= 0x8000000000000000ull ? 1 : 0);
  }

  nQVPAL100::tVirtualClock clock;
  // Declared after the clock it refers to, so it is built later and destroyed earlier.
  nQVPAL100::tScopedClock useClock{clock};
  nTarnEmu::tEmulatedDevice* emulated = nullptr;
  std::unique_ptr<tWindows> windows;
  std::unique_ptr<tEmulatorRuntimes> runtimes;
  nQVCAL110::iCalibrationManager* manager = nullptr;
};

TEST_F(EmulatedCalibration, SelfCalibrationLeavesTheBoardCalibratedAndRecordsTheRun) {
  // Without this check the one after the run could pass on a board that needed no calibration.
  EXPECT_GT(std::abs(reading(261, 257) - kReferenceVolts * kCodesPerVolt), 1.0);  // mis-calibrated
  tStatus2 s;
  manager->selfCalibrate(s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_NEAR(reading(261, 257), kReferenceVolts * kCodesPerVolt, 1.0);
  // Both sides of the pair are the same input, so any reading here is pure offset.
  EXPECT_NEAR(reading(256, 256), 0.0, 1.0);
  for (u32 k : kAIConstants) EXPECT_EQ(emulated->eeprom().workingConstant(k), caldac(k)) << k;
  // The sensor's code at the run, and the run's time.
  const u32 code = emulated->eeprom().infoField(41);
  EXPECT_NE(code, 0u);
  tStatus2 r;
  const f64 celsius = manager->getCalibrationTemperature(0, r);
  // The code is scaled to volts at 20 V over 65536 codes, then to degrees at 100 per volt above
  // 0.5 V. Code 2458 is 0.7501 V, or about 25.01 degrees.
  EXPECT_NEAR(celsius, (code * 20.0 / 65536 - 0.5) * 100, 1e-9);
  EXPECT_EQ(manager->getCalibrationTime(0, r).high, nowSeconds());
  EXPECT_EQ(r.getCode(), 0);
  EXPECT_EQ(emulated->driver().holdCount(), 0u);
}

TEST_F(EmulatedCalibration, ExternalCalibrationInASessionStoresConstantNineAndCopiesItIntoTheSelfValues) {
  // Inputs 0 and 8 differ by exactly the reference voltage that the context declares below.
  emulated->board().setInputVoltage(0, kExternalVolts);
  emulated->board().setInputVoltage(8, 0.0);
  u32 token = 0;
  tStatus2 s;
  manager->openSession(u"p4ss", token, s);
  ASSERT_EQ(s.getCode(), 0);
  nQVCAL100::tCalibrationContext context;
  context.setI32(nQVCAL100::kAttributeCalibrationManagerCode, 15853, s);
  context.setI32(nQVCAL100::kAttributeCalibrationKind, 14830, s);
  context.setF64(nQVCAL100::kAttributeReferenceVoltage, kExternalVolts, s);
  auto* collector = nQVORB100::castTo<nQVCAL110::iCalibrationDataCollector>(
      manager->getInterface(&nQVCAL110::iCalibrationDataCollector::___classID, s));
  ASSERT_NE(collector, nullptr);
  collector->calibrateWithContext(context, s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_EQ(emulated->driver().holdCount(), 1u);  // released at the close
  manager->closeSession(0, token, s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_EQ(emulated->driver().holdCount(), 0u);

  auto& image = emulated->eeprom();
  EXPECT_NE(image.externalConstant(9), 0u);
  // The working set is what the self values are read from, so equality here shows the copy was
  // made, for constant 9 as for the AI ones.
  EXPECT_EQ(image.workingConstant(9), image.externalConstant(9));
  for (u32 k : kAIConstants) EXPECT_EQ(image.workingConstant(k), image.externalConstant(k)) << k;
  EXPECT_NE(image.infoField(40), 0u);
  // Field 41 belongs to the self-calibration and 40 to the external one; equal sensor codes are
  // why the two temperatures match below.
  EXPECT_EQ(image.infoField(41), image.infoField(40));
  tStatus2 r;
  const auto external = manager->getCalibrationTime(1, r);
  EXPECT_EQ(external.high, nowSeconds());
  EXPECT_TRUE(manager->getCalibrationTime(0, r) == external);
  EXPECT_DOUBLE_EQ(manager->getCalibrationTemperature(0, r), manager->getCalibrationTemperature(1, r));
  EXPECT_EQ(r.getCode(), 0);
  EXPECT_NEAR(reading(261, 257), kReferenceVolts * kCodesPerVolt, 1.0);
}
}  // namespace
