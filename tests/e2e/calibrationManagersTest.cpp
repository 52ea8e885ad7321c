// The calibration managers created by name through the loaded library, on emulated boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "emulator/tCalibrationCircuit.h"
#include "emulator/tEmulatedDevice.h"
#include "framework/cal/iCalibrationDataCollector.h"
#include "framework/cal/iCalibrationManager.h"
#include "framework/cal/tCalibrationContext.h"
#include "framework/dbg/tStatus2Description.h"
#include "framework/host/aoMemoryMappedRoad.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/os/loader.h"
#include "framework/pal/clock.h"
#include "framework/supervisors/tTarnSeriesEEPROMSupervisor.h"
#include "tests/helpers/runCommand.h"

namespace {
using nQVMDBG100::tStatus2;
constexpr u32 kBoard = 0x2C80;  // PCI-7565T
constexpr const char* kLocalManager = "nQVTNR100::tTarnSeriesCalibrationManager";
constexpr const char* kSimulatedManager = "nQVTNR100::tSimulatedCalibrationManager";

// Fixture that ties the loaded library, the emulated devices, the driver proxies and the managers
// to one test. A test builds a board with device(), attaches a manager to it with manager(), and
// reads in requests which codes the EEPROM supervisor was given. Derived fixtures must run this
// SetUp first, because creating a manager by name needs the library.
class CalibrationManagers : public testing::Test {
 protected:
  void SetUp() override {
    library_ = nQVOS::loadLibrary(QV_LIBRARY_PATH);
    ASSERT_NE(library_, nullptr);
    // The observer gets this fixture as a raw context pointer, so it has to be unset before the
    // fixture is destroyed.
    nQVTNR100::tTarnSeriesEEPROMSupervisor::setRequestObserver(&observe, this);
  }
  void TearDown() override {
    nQVTNR100::tTarnSeriesEEPROMSupervisor::setRequestObserver(nullptr, nullptr);
    // The order matters: a manager was attached to a reference to its proxy, and the proxy was
    // made for a device's GUID. So managers go before proxies and proxies before devices, and the
    // library is freed last, when the objects created through it are gone.
    for (auto* m : managers) nQVMRL100::deleteThroughClass(m);
    proxies.clear();
    devices.clear();
    nQVOS::freeLibrary(library_);
  }
  // Builds a board whose EEPROM starts from the model's default contents with the password laid
  // over the first characters. The reference stays good until TearDown, because the vector holds
  // pointers and can grow without moving a device.
  nTarnEmu::tEmulatedDevice& device(const std::u16string& password, bool simulated = false) {
    // Static, so the number keeps rising across tests in the same process and two devices do not
    // share one: 500, 501 and so on.
    static u32 next = 500;
    nTarnEmu::tEmulatedDeviceOptions options;
    options.deviceNumber = next++;
    options.driver.simulated = simulated;
    nTarnEmu::tEEPROMContents contents = nTarnEmu::tEEPROMContents::forBoard(*nTarnEmu::findBoardModel(kBoard));
    // Copies just the characters given, without a terminator, so an empty password leaves the
    // default contents as they are. The password must fit in the field.
    std::copy(password.begin(), password.end(), contents.password.begin());
    options.eeprom = contents;
    std::string error;
    devices.push_back(nTarnEmu::tEmulatedDevice::create(kBoard, options, error));
    EXPECT_NE(devices.back(), nullptr) << error;
    return *devices.back();
  }
  // Creates a manager by class name and attaches it through a proxy of its own, so two managers
  // can work on the same board. Returns null if creation fails, which callers check when they
  // depend on it.
  nQVCAL110::iCalibrationManager* manager(const char* name, nTarnEmu::tEmulatedDevice& d) {
    tStatus2 s;
    auto* m = nQVMHST100::newObjectAs<nQVCAL110::iCalibrationManager>(name, s);
    EXPECT_NE(m, nullptr) << s.getCode();
    if (!m) return nullptr;
    // Recorded before attach, so TearDown deletes the manager even when attaching fails.
    managers.push_back(m);
    proxies.push_back(std::make_unique<nQVMRL120::tDriverProxy>(d.board().deviceGUID(), nullptr, s));
    m->attach(*proxies.back(), s);
    EXPECT_EQ(s.getCode(), 0);
    return m;
  }
  // Runs an external calibration with the given reference voltage inside a session the caller has
  // opened. The collector interface is asked of the manager itself. A failed ASSERT returns from
  // this helper alone, and the calling test goes on.
  static void calibrateWithContext(nQVCAL110::iCalibrationManager& m, f64 volts, tStatus2& s) {
    // A separate status for the preparation, so that s carries nothing but the outcome of the
    // calibration.
    tStatus2 c;
    auto* collector = nQVORB100::castTo<nQVCAL110::iCalibrationDataCollector>(
        m.getInterface(&nQVCAL110::iCalibrationDataCollector::___classID, c));
    ASSERT_NE(collector, nullptr);
    nQVCAL100::tCalibrationContext context;
    context.setI32(nQVCAL100::kAttributeCalibrationManagerCode, 15853, c);
    context.setI32(nQVCAL100::kAttributeCalibrationKind, 14830, c);
    context.setF64(nQVCAL100::kAttributeReferenceVoltage, volts, c);
    ASSERT_EQ(c.getCode(), 0);
    collector->calibrateWithContext(context, s);
  }
  // True if one of nine request codes was seen since requests was last cleared. The set is wider
  // than that of onlyWrites, which leaves out 262 and 265.
  bool wroteEEPROM() const {
    return std::any_of(requests.begin(), requests.end(), [](u32 c) {
      return c == 256 || c == 258 || c == 262 || c == 265 || c == 267 || c == 268 || c == 270 || c == 272 || c == 273;
    });
  }

  // Codes in the order they were observed, from whichever device, since observe ignores the GUID.
  // Tests clear it to start counting from a chosen point.
  std::vector<u32> requests;
  nQVOS::tModule* library() const { return library_; }

 private:
  // Static because the supervisor takes a plain function pointer; the fixture comes back through
  // context.
  static void observe(const nQVORB100::tGUID&, u32 code, u32, u32, void* context) {
    static_cast<CalibrationManagers*>(context)->requests.push_back(code);
  }
  nQVOS::tModule* library_ = nullptr;
  std::vector<std::unique_ptr<nTarnEmu::tEmulatedDevice>> devices;
  std::vector<std::unique_ptr<nQVMRL120::tDriverProxy>> proxies;
  // Raw pointers owned by the fixture and released through deleteThroughClass, not delete.
  std::vector<nQVCAL110::iCalibrationManager*> managers;
};

// A mis-calibrated board: its reading of the onboard reference and of ground at gain 1.
constexpr f64 kReferenceCode = 4.99 * 6553.6;
f64 reading(nTarnEmu::tEmulatedDevice& d, u32 positive, u32 negative) {
  nTarnEmu::tCalibrationScanEntry entry;
  entry.positive = positive;
  entry.negative = negative;
  // The range has to match kReferenceCode: 32768 codes over 5.0 V give its 6553.6 codes per volt,
  // so 4.99 V should read about 32702.5.
  entry.rangeHigh = 5.0;
  return d.board().calibration().idealCode(entry);
}
// Keeps order and repeats, so a test can compare the exact sequence of writes.
std::vector<u32> onlyWrites(const std::vector<u32>& codes) {
  std::vector<u32> out;
  for (u32 c : codes)
    if (c == 256 || c == 258 || c == 267 || c == 268 || c == 270 || c == 272 || c == 273) out.push_back(c);
  return out;
}

// Adds a board that needs calibrating, a password for its sessions and a virtual clock, so tests
// can move time on without waiting.
class CalibrationRuns : public CalibrationManagers {
 protected:
  void SetUp() override {
    CalibrationManagers::SetUp();
    // Starts virtual time at the present, so recorded calibration times are realistic and not near
    // zero.
    clock.setOrigin(nQVPAL100::realClock().absoluteTime());
    board = &device(kPassword);
    // Puts errors into the board's readings, which gives a calibration something to correct.
    board->board().calibration().applyFactoryErrors();
    board->board().setInputVoltage(0, 7.0);  // the user's reference of the external calibration
    board->board().setInputVoltage(8, 0.0);
    local = manager(kLocalManager, *board);
    ASSERT_NE(local, nullptr);
    // Attaching may already have caused traffic. Clearing both logs here lets a test compare them
    // with exactly what its own calls cause.
    board->driver().clearControlLog();
    requests.clear();
  }
  static constexpr char16_t kPassword[] = u"r9tw";
  nQVPAL100::tVirtualClock clock;
  // Must stay declared after clock: members are built in order and destroyed in reverse, so the
  // clock it refers to outlives it.
  nQVPAL100::tScopedClock useClock{clock};
  nTarnEmu::tEmulatedDevice* board = nullptr;
  nQVCAL110::iCalibrationManager* local = nullptr;
};

TEST_F(CalibrationRuns, SelfCalibrationByNameLeavesTheBoardCalibratedAndRecordsTheRunLast) {
  // Proves the board is more than one code off beforehand; without this the closeness check after
  // the run would pass on a board that was never wrong.
  ASSERT_GT(std::abs(reading(*board, 261, 257) - kReferenceCode), 1.0);
  tStatus2 s;
  local->selfCalibrate(s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_NEAR(reading(*board, 261, 257), kReferenceCode, 1.0);
  EXPECT_NEAR(reading(*board, 256, 256), 0.0, 1.0);
  // The calibrator's constants, then the record of the run.
  std::vector<u32> writes = onlyWrites(requests);
  // Guards the iterator arithmetic below: end() - 5 needs five elements, and a sixth means at
  // least one constant was written before the record.
  ASSERT_GT(writes.size(), 5u);
  EXPECT_TRUE(std::all_of(writes.begin(), writes.end() - 5, [](u32 c) { return c == 267; }));
  EXPECT_EQ(std::vector<u32>(writes.end() - 5, writes.end()), (std::vector<u32>{268, 256, 256, 258, 270}));
  EXPECT_EQ(board->driver().controlLog(), (std::vector<u32>{5, 6}));
  EXPECT_EQ(board->driver().holdCount(), 0u);
  // The constants stored in the EEPROM must be the very codes now set in the caldacs, or the next
  // reload would undo the calibration.
  for (u32 k : {20u, 22u, 23u, 24u}) EXPECT_EQ(board->eeprom().workingConstant(k), board->board().calibration().caldacCode(k));
  tStatus2 r;
  const f64 celsius = local->getCalibrationTemperature(0, r);
  EXPECT_NEAR(celsius, 25.0, 1.0);
  // The run's end in whole seconds; the teardown after it may take a moment of virtual time.
  EXPECT_NEAR(f64(local->getCalibrationTime(0, r).high), f64(clock.absoluteTime().high), 1.0);
  EXPECT_EQ(r.getCode(), 0);
}

// Walks through a session: open, calibrate, then close with 0 to store the result. In the time and
// temperature getters, index 0 selects the self values and 1 the external ones.
TEST_F(CalibrationRuns, ExternalCalibrationStoresConstantNineAndTheSelfValuesFollow) {
  u32 token = 0;
  tStatus2 s;
  local->openSession(kPassword, token, s);
  calibrateWithContext(*local, 7.0, s);
  ASSERT_EQ(s.getCode(), 0);
  // The calibration holds the device's caldacs: a second manager cannot calibrate meanwhile.
  auto* other = manager(kLocalManager, *board);
  // The expected refusal goes into its own status, so s stays free for the session that is still
  // open.
  tStatus2 busy;
  other->selfCalibrate(busy);
  EXPECT_EQ(busy.getCode(), -200324);
  local->closeSession(0, token, s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_EQ(board->driver().holdCount(), 0u);
  auto& image = board->eeprom();
  EXPECT_NE(image.externalConstant(9), 0u);
  EXPECT_EQ(image.workingConstant(9), image.externalConstant(9));
  EXPECT_NE(image.infoField(40), 0u);
  EXPECT_EQ(image.infoField(41), image.infoField(40));
  tStatus2 r;
  const auto external = local->getCalibrationTime(1, r);
  EXPECT_TRUE(local->getCalibrationTime(0, r) == external);
  EXPECT_DOUBLE_EQ(local->getCalibrationTemperature(1, r), local->getCalibrationTemperature(0, r));
  EXPECT_EQ(r.getCode(), 0);
  EXPECT_NEAR(reading(*board, 261, 257), kReferenceCode, 1.0);

  // A self-calibration moves the self values on; restoring brings the external ones back.
  clock.advance(5'000'000'000ull);
  local->selfCalibrate(s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_NE(local->getCalibrationTime(0, r).high, external.high);
  local->restoreExternalCalibration(s);
  EXPECT_EQ(s.getCode(), 0);
  EXPECT_TRUE(local->getCalibrationTime(0, r) == external);
  EXPECT_EQ(image.infoField(41), image.infoField(40));
}

TEST_F(CalibrationRuns, ExportedCaldacWritesAreRefusedWhileACalibrationHoldsTheCaldacs) {
  using tWriteCaldac = i32 (*)(const char*, i32, u16);
  auto writeCaldac = reinterpret_cast<tWriteCaldac>(nQVOS::getProcAddress(library(), "writeCaldac"));
  ASSERT_NE(writeCaldac, nullptr);
  tStatus2 s;
  // The exported function finds its board by device name, so the emulated board is registered as
  // Dev7 first.
  nQVMHWCF100::tDeviceConfiguration::addDevice(board->board().deviceGUID(), nQVPAL100::tWString(u"Dev7"), {}, s);
  ASSERT_EQ(s.getCode(), 0);
  u32 token = 0;
  local->openSession(kPassword, token, s);
  calibrateWithContext(*local, 7.0, s);
  ASSERT_EQ(s.getCode(), 0);
  // The same code a second manager gets when the caldacs are held; after the session closes, the
  // identical call returns 0.
  EXPECT_EQ(writeCaldac("Dev7", 5, 1), -200324);
  local->closeSession(1, token, s);
  EXPECT_EQ(s.getCode(), 0);
  EXPECT_EQ(writeCaldac("Dev7", 5, 1), 0);
  // The registration is made through a static call and is not undone by TearDown, so it is removed
  // while the device still exists.
  nQVMHWCF100::tDeviceConfiguration::removeDevice(board->board().deviceGUID());
}

TEST_F(CalibrationRuns, CancelWritesNothingReloadsTheCaldacsAndReleasesTheHold) {
  u32 token = 0;
  tStatus2 s;
  local->openSession(kPassword, token, s);
  calibrateWithContext(*local, 7.0, s);
  ASSERT_EQ(s.getCode(), 0);
  // Read from the EEPROM while the session is open, to be compared with the caldacs once
  // cancelling has reloaded them.
  const std::vector<u16> stored = [&] {
    std::vector<u16> v;
    for (u32 k : {20u, 22u, 23u, 24u}) v.push_back(board->eeprom().workingConstant(k));
    return v;
  }();
  // From here on the list shows just what closing with 1 causes.
  requests.clear();
  local->closeSession(1, token, s);
  EXPECT_EQ(s.getCode(), 0);
  EXPECT_TRUE(onlyWrites(requests).empty());
  EXPECT_EQ(board->driver().controlLog().back(), 6u);
  EXPECT_EQ(board->driver().holdCount(), 0u);
  // The caldacs hold the stored constants again.
  std::vector<u16> now;
  for (u32 k : {20u, 22u, 23u, 24u}) now.push_back(board->board().calibration().caldacCode(k));
  EXPECT_EQ(now, stored);
}

// Every operation in any order and any number of times: what a restore closes, the next restore
// or run opens again; a restore inside a session leaves the session's run its caldacs.
TEST_F(CalibrationRuns, RestoresAndRunsInAnyOrder) {
  tStatus2 s;
  local->restoreExternalCalibration(s);
  local->restoreExternalCalibration(s);
  ASSERT_EQ(s.getCode(), 0);
  local->selfCalibrate(s);
  ASSERT_EQ(s.getCode(), 0);
  local->restoreExternalCalibration(s);
  u32 token = 0;
  local->openSession(kPassword, token, s);
  calibrateWithContext(*local, 7.0, s);
  ASSERT_EQ(s.getCode(), 0);
  // A restore in the middle of an open session; the calibration after it must still find the
  // caldacs usable, and the close must store normally.
  local->restoreExternalCalibration(s);
  calibrateWithContext(*local, 7.0, s);
  local->closeSession(0, token, s);
  EXPECT_EQ(s.getCode(), 0);
  EXPECT_EQ(board->driver().holdCount(), 0u);
  // Nothing holds the caldacs any more.
  local->restoreExternalCalibration(s);
  auto* other = manager(kLocalManager, *board);
  // A manager without a share in the earlier session would be refused with -200324 if a hold were
  // left over.
  other->selfCalibrate(s);
  EXPECT_EQ(s.getCode(), 0);
}

TEST(DemoCalibration, SelfAndExternalCalibrationSteps) {
  int exitCode = -1;
  std::string self, external;
  for (const std::string& line :
       nTestSupport::runLines(std::string(QV_TRAVEX_PATH) + " demo", exitCode)) {
    if (line.find("self-calibration:") != std::string::npos) self = line;
    if (line.find("external-calibration:") != std::string::npos) external = line;
  }
  // Searching backwards from position 0 can match just at the start, so this tests for a prefix. A
  // missing step leaves the string empty and fails here.
  EXPECT_EQ(self.rfind("ok self-calibration: PCI-7566T: before reference ", 0), 0u) << self;
  EXPECT_NE(self.find("constants written 20="), std::string::npos) << self;
  EXPECT_EQ(external.rfind("ok external-calibration: PCI-7566T: session opened with the board's password", 0), 0u)
      << external;
  EXPECT_NE(external.find("session closed; external "), std::string::npos) << external;
}

TEST_F(CalibrationManagers, SessionsOfTheLocalManagerUseTheBoardsPassword) {
  const std::u16string password = u"k3Zq";
  auto& d = device(password);
  auto* m = manager(kLocalManager, d);
  ASSERT_NE(m, nullptr);
  u32 token = 0;
  tStatus2 wrong;
  // A prefix of the real password, so a comparison that stops at the shorter length would be
  // caught.
  m->openSession(u"k3Z", token, wrong);
  EXPECT_EQ(wrong.getCode(), -200110);
  tStatus2 s;
  m->openSession(password.c_str(), token, s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_NE(token, 0u);
  u32 second = 0;
  tStatus2 again;
  m->openSession(password.c_str(), second, again);
  EXPECT_EQ(again.getCode(), -224628);

  // Out-of-range references fail before anything is built or held.
  d.driver().clearControlLog();
  // One voltage too low and one too high, while 7.0 passes in the other tests. Both must fail with
  // two report items, keyed 179 and 180.
  for (f64 volts : {5.999, 9.9981}) {
    tStatus2 r;
    calibrateWithContext(*m, volts, r);
    EXPECT_EQ(r.getCode(), -200153);
    const auto* description = r.getDescription();
    ASSERT_NE(description, nullptr);
    ASSERT_EQ(description->getReportItemCount(), 2u);
    EXPECT_EQ(description->getReportItemKey(0), 179);
    EXPECT_EQ(description->getReportItemKey(1), 180);
  }
  EXPECT_TRUE(d.driver().controlLog().empty());

  // A variable and not a plain expression, because closeSession can change the token passed to it.
  // The refusal leaves the session open, as the close with the real token shows.
  u32 stale = token + 1;
  tStatus2 t;
  m->closeSession(0, stale, t);
  EXPECT_EQ(t.getCode(), -200112);
  requests.clear();
  tStatus2 closing;
  m->closeSession(1, token, closing);
  EXPECT_EQ(closing.getCode(), 0);
  EXPECT_FALSE(wroteEEPROM());
}

TEST_F(CalibrationManagers, StoredTimesAndTemperaturesOfTheFactoryCalibration) {
  auto& d = device(u"");
  auto* m = manager(kLocalManager, d);
  ASSERT_NE(m, nullptr);
  tStatus2 s;
  const nQVPAL100::tSSTimeAbsolute self = m->getCalibrationTime(0, s);
  EXPECT_EQ(s.getCode(), 0);
  EXPECT_NE(self.high, 0u);
  EXPECT_EQ(self.low, 0u);
  EXPECT_NEAR(m->getCalibrationTemperature(0, s), 25.0, 0.1);
  EXPECT_EQ(s.getCode(), 0);
  EXPECT_EQ(m->getCalibrationDescriptorWord(s), 12u);
  EXPECT_FALSE(wroteEEPROM());
}

// The simulated manager accepts calls without keeping anything: after a calibration the external
// time is still the default, and a text record that was written reads back empty.
TEST_F(CalibrationManagers, TheSimulatedDevicesManagerAnswersEveryOperation) {
  auto& d = device(u"", true);
  auto* m = manager(kSimulatedManager, d);
  ASSERT_NE(m, nullptr);
  tStatus2 s;
  u32 token = 0;
  m->openSession(u"any", token, s);
  EXPECT_NE(token, 0u);
  calibrateWithContext(*m, 7.5, s);
  m->closeSession(0, token, s);
  EXPECT_EQ(token, 0u);
  EXPECT_TRUE(m->getCalibrationTime(1, s) == nQVPAL100::tSSTimeAbsolute{});
  EXPECT_EQ(m->getCalibrationTemperature(0, s), 0.0);
  m->changePassword(u"", u"abcde", s);
  m->writeTextRecord(u"x", s);
  EXPECT_TRUE(m->readTextRecord(s).empty());
  EXPECT_EQ(m->getMaximumTextLength(s), 5u);
  EXPECT_EQ(m->isSelfCalibrationSupported(s), 1u);
  m->selfCalibrate(s);
  EXPECT_EQ(m->getCalibrationDescriptorWord(s), 12u);
  m->restoreExternalCalibration(s);
  EXPECT_EQ(s.getCode(), 0);
  // The list was not cleared in this test, so it covers creation and attachment as well: no
  // request reached the EEPROM supervisor.
  EXPECT_TRUE(requests.empty());
}
}  // namespace
