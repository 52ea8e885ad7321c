/*
 * Calls to the fakes become short strings in one list, so a test can compare the order of steps
 * across managers, calibrator and EEPROM. The list is reached through a global pointer, because
 * the code under test creates these objects itself, through tLogRuntimes and by class name. For
 * the same reason canned codes and results sit in static fields, which ManagerTest resets before
 * each test. A test makes a device, opens a proxy on it and passes the board record of a
 * tBoardCopy, which leads to the recording calibrator.
 */
#pragma once
// What the calibration-manager tests share: an emulated board behind a driver proxy, runtime
// managers and a board calibrator that write what they are asked into one log (with the EEPROM
// requests the supervisor receives), and a copy of the board's catalogue record whose calibrator is
// the recording one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emulator/tEmulatedDevice.h"
#include "framework/orb/tClass.h"
#include "framework/supervisors/tTarnSeriesEEPROMSupervisor.h"
#include "qvtnru/calibration/calibrationRuntimes.h"
#include "qvtnru/calibration/iZRKBoardCalibrator.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/module/startupTable.h"
#include "qvtnru/support/classRegistration.h"

namespace nManagerHarness {
using nQVMDBG100::tStatus2;
using tLog = std::vector<std::string>;

// Points to the running test's log; while it is null, as between tests, note drops what it is
// given.
inline tLog* gLog = nullptr;
inline void note(const std::string& what) {
  if (gLog) gLog->push_back(what);
}

class tLogAI : public nQVTNR100::iAIRuntimeManager {
 public:
  void open(tStatus2&) override {}
  void configureScan(u32, u32, const nQVTNR100::tExactInterval*, u32, u32, u32, const nQVPAL100::tVector<u32>&,
                     tStatus2&, u32, u32) override {}
  void configureChannel(u32 first, u32 second, const nQVTNR100::tExactInterval* r, u32 scanWord, u32 divisor,
                        u32 samples, tStatus2& status, u32, u32, u32) override {
    // A call under a fatal status is not logged and leaves the previous range and sample count
    // standing.
    if (status.isFatal()) return;
    note("ai configure " + std::to_string(first) + "/" + std::to_string(second) + " divisor " +
         std::to_string(divisor) + " samples " + std::to_string(samples));
    range = r;
    (void)scanWord;
    requested = samples;
  }
  u32 readRaw(u8* buffer, tStatus2& status) override {
    if (status.isFatal()) return 0;
    // Setting answered below the requested count imitates a short read. It must not exceed what
    // the caller's buffer holds, since that many samples are written.
    const u32 n = answered ? answered : requested;
    for (u32 i = 0; i < n; ++i) {
      // The codes repeat in turn: 1, 2, 3 over five samples gives 1, 2, 3, 1, 2. An empty list
      // gives zeros and avoids a remainder by 0.
      const i32 code = codes.empty() ? 0 : codes[i % codes.size()];
      // Sizes other than 4 are written as 16-bit samples, so a code beyond that range loses its
      // upper bits: 70000 becomes 4464.
      if (sampleSize == 4)
        reinterpret_cast<i32*>(buffer)[i] = code;
      else
        reinterpret_cast<i16*>(buffer)[i] = static_cast<i16>(code);
    }
    note("ai read");
    return n;
  }
  void readAverages(f64*, tStatus2&) override {}
  // Logged even under a fatal status, like the AO manager's stopAll, so clean-up after a failure
  // can be seen. The caldac manager's close goes through step and leaves no entry then.
  void close(tStatus2&) override { note("ai close"); }
  void setSampleSize(u32 size, tStatus2&) override { sampleSize = size; }
  u32 getSampleSize(tStatus2&) override { return sampleSize; }
  void getBuffer(u8**, tStatus2&) override {}
  void sendADCControl(tStatus2&) override {}

  static inline std::vector<i32> codes;  // repeated over the samples
  static inline u32 answered = 0;        // samples a read returns; 0: as many as asked
  u32 sampleSize = 0;
  u32 requested = 0;
  const nQVTNR100::tExactInterval* range = nullptr;
};

class tLogCaldacs : public nQVTNR100::iCaldacRuntimeManager {
 public:
  void open(tStatus2& s) override { step(s, "caldac open"); }
  void selectCaldac(i32, tStatus2&, u32, u32) override {}
  void write(u32, tStatus2&) override {}
  void sendCode301ToAllBags(tStatus2& s) override { step(s, "caldac 301"); }
  void sendCode301ToAIBag(tStatus2&) override {}
  void sendCode301ToAOBags(tStatus2&) override {}
  void sendCode300ToAllBags(tStatus2& s) override { step(s, "caldac 300"); }
  void sendCode300ToAIBag(tStatus2&) override {}
  void sendCode300ToAOBags(tStatus2&) override {}
  void close(tStatus2& s) override { step(s, "caldac close"); }

 private:
  static void step(tStatus2& s, const char* what) {
    if (s.isNotFatal()) note(what);
  }
};

class tLogAO : public nQVTNR100::iAORuntimeManager {
 public:
  void configureChannel(u32, u32, u32, u32, u32, u32, tStatus2&) override {}
  void writeCode(u32, u16, tStatus2&) override {}
  void stopAll(tStatus2&) override { note("ao stop"); }
};

// Each call returns a new object and keeps no pointer to it, so deleting it falls to the caller.
// Under a fatal status the result is null and nothing is logged.
class tLogRuntimes : public nQVTNR100::iCalibrationRuntimes {
 public:
  nQVTNR100::iAIRuntimeManager* newAIManager(nQVMRL120::tDriverProxy&, const nQVTNR100::tBoardDescriptor*,
                                             tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    note("new ai");
    return new tLogAI;
  }
  nQVTNR100::iCaldacRuntimeManager* newCaldacManager(const char*, const nQVORB100::tGUID&, tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    note("new caldacs");
    return new tLogCaldacs;
  }
  nQVTNR100::iAORuntimeManager* newAOManager(const char*, const nQVORB100::tGUID&, const nQVTNR100::tBoardDescriptor*,
                                             tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    note("new ao");
    return new tLogAO;
  }
};

// The board calibrator the copied board record names: it logs its calls and leaves `result`.
class tRecordingCalibrator : public virtual nQVTNR100::iZRKBoardCalibrator {
 public:
  QV_CLASS(nManagerHarness::tRecordingCalibrator)
  static constexpr const char* kName = "nManagerHarness::tRecordingCalibrator";
  // Shows in the log when the calibrator is deleted relative to the other steps; this needs gLog
  // to be still set.
  ~tRecordingCalibrator() override { note("calibrator deleted"); }
  void initialize(nQVTNR100::tEEPROMRuntimeManager*, nQVTNR100::iCaldacRuntimeManager*, nQVTNR100::iAIRuntimeManager*,
                  nQVTNR100::iAORuntimeManager*, nQVTNR100::tDACCalibrator* context,
                  const nQVTNR100::tBoardDescriptor*, tStatus2& status) override {
    // The entry appears only if a DAC context was passed, so a test that expects it checks that as
    // well.
    if (status.isNotFatal() && context) note("calibrator initialize");
  }
  void selfCalibrate(tStatus2& status) override { run(status, "calibrate self"); }
  void externalCalibrate(f64 volts, tStatus2& status) override {
    // The first five characters are kept, cut and not rounded: 7.0 gives "7.000" and 10.0 gives
    // "10.00".
    run(status, "calibrate external " + std::to_string(volts).substr(0, 5));
  }
  void calibrateAIUnipolar(f64, tStatus2&) override {}
  void calibrateAIBipolar(f64, tStatus2&) override {}
  void calibrateAOUnipolar(tStatus2&) override {}
  void calibrateAOBipolar(tStatus2&) override {}
  void storeReference(tStatus2&) override {}
  f64 voltsToCode(f64) override { return 0.0; }

  static inline i32 result = 0;

 private:
  static void run(tStatus2& status, const std::string& what) {
    if (status.isFatal()) return;
    note(what);
    // The call is logged before it fails, so a failing calibration still shows in the log. A
    // result of 0 leaves the status as it came.
    if (result) status._allocateImplementationObject(result, "test", "calibrator", 1);
  }
};

// A 16-bit board with the temperature sensor and an emulated model.
inline constexpr u32 kBoard = 0x2C80;

class ManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    nQVTNR100::runStartup();
    gLog = &log;
    // Static fields keep their values from one test to the next and must be reset here.
    tLogAI::codes = {};
    tLogAI::answered = 0;
    tRecordingCalibrator::result = 0;
    nQVTNR100::setCalibrationRuntimes(&runtimes);
    // Registers the class under the same name that tBoardCopy puts in the board record; the two
    // must agree for the calibrator to be found.
    calibratorClass = std::make_unique<nQVORB100::tClassImplementation>(
        tRecordingCalibrator::kName, &nQVTNR100::createInstance<tRecordingCalibrator>, &nQVTNR100::destroyInstance,
        &tRecordingCalibrator::___classID);
    nQVTNR100::tTarnSeriesEEPROMSupervisor::setRequestObserver(&observe, this);
  }
  void TearDown() override {
    // The observer goes first, so that requests made while proxies and devices are destroyed stay
    // out of the log. Proxies go before the devices they were opened on, and the library's
    // teardown comes last, as its startup came first.
    nQVTNR100::tTarnSeriesEEPROMSupervisor::setRequestObserver(nullptr, nullptr);
    proxies.clear();
    devices.clear();
    calibratorClass.reset();
    nQVTNR100::setCalibrationRuntimes(nullptr);
    gLog = nullptr;
    nQVTNR100::runTeardown();
  }

  // An emulated board with its EEPROM in memory; `password` and `alternate` go into its records.
  nTarnEmu::tEmulatedDevice& device(const std::u16string& password = u"", const std::u16string& alternate = u"",
                                    nTarnEmu::tEmulatedDeviceOptions options = {}) {
    // Counts on across tests, so no two devices made here share a number. The number and the
    // EEPROM contents in the caller's options are overwritten; its other options stand.
    static u32 next = 300;
    options.deviceNumber = next++;
    nTarnEmu::tEEPROMContents contents = nTarnEmu::tEEPROMContents::forBoard(*nTarnEmu::findBoardModel(kBoard));
    // The copy checks no length: both texts must fit their arrays in the record, and a shorter one
    // replaces only the first characters.
    std::copy(password.begin(), password.end(), contents.password.begin());
    std::copy(alternate.begin(), alternate.end(), contents.alternatePassword.begin());
    options.eeprom = contents;
    std::string error;
    devices.push_back(nTarnEmu::tEmulatedDevice::create(kBoard, options, error));
    EXPECT_NE(devices.back(), nullptr) << error;
    // The vector holds pointers, so the reference stays good when more devices are added, until
    // TearDown clears them. The same holds for proxyOf.
    return *devices.back();
  }
  nQVMRL120::tDriverProxy& proxyOf(nTarnEmu::tEmulatedDevice& d) {
    tStatus2 s;
    proxies.push_back(std::make_unique<nQVMRL120::tDriverProxy>(d.board().deviceGUID(), nullptr, s));
    return *proxies.back();
  }
  // EEPROM requests in the log, by code (start 1 and stop 4 included).
  std::vector<u32> eepromCodes() const {
    std::vector<u32> codes;
    for (const std::string& e : log)
      if (e.rfind("eeprom ", 0) == 0) codes.push_back(std::stoul(e.substr(7)));
    return codes;
  }
  // The log without the EEPROM's start and stop.
  tLog steps() const {
    tLog out;
    for (const std::string& e : log)
      if (e != "eeprom 1" && e != "eeprom 4") out.push_back(e);
    return out;
  }
  // Tells the request codes counted as writes from the rest. A further writing request must be
  // added here, or a check that nothing was written would miss it.
  static bool writes(u32 code) {
    return code == 256 || code == 258 || code == 262 || code == 265 || code == 267 || code == 268 || code == 270 ||
           code == 272 || code == 273;
  }

  tLog log;
  tLogRuntimes runtimes;

 private:
  static void observe(const nQVORB100::tGUID&, u32 code, u32, u32, void*) {
    note("eeprom " + std::to_string(code));
  }
  std::unique_ptr<nQVORB100::tClassImplementation> calibratorClass;
  std::vector<std::unique_ptr<nTarnEmu::tEmulatedDevice>> devices;
  std::vector<std::unique_ptr<nQVMRL120::tDriverProxy>> proxies;
};

// The catalogue record of `productID` with the recording calibrator in place of its own.
struct tBoardCopy {
  // The product must be in the catalogue and have a calibration record, since both are copied
  // through their pointers. The catalogue itself is not changed.
  explicit tBoardCopy(u32 productID) {
    tStatus2 s;
    board = *nQVTNR100::findBoard(productID, s);
    calibration = *board.calibration;
    calibration.calibratorClass = tRecordingCalibrator::kName;
    // Points into this same object, so a tBoardCopy must stay where it was built: a copy's board
    // would still point to the first one's calibration record.
    board.calibration = &calibration;
  }
  nQVTNR100::tBoardDescriptor board;
  nQVTNR100::tBoardCalibrationDescriptor calibration;
};
}  // namespace nManagerHarness
