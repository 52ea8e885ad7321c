// The calibration managers created by name through the loaded library, on emulated boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "emulator/tEmulatedDevice.h"
#include "framework/cal/iCalibrationDataCollector.h"
#include "framework/cal/iCalibrationManager.h"
#include "framework/dbg/tStatus2Description.h"
#include "framework/cal/tCalibrationContext.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/os/loader.h"
#include "framework/supervisors/tTarnSeriesEEPROMSupervisor.h"
#include "tools/travex/aoMemoryMappedRoad.h"

namespace {
using nQVMDBG100::tStatus2;
constexpr u32 kBoard = 0x2C80;
constexpr const char* kLocalManager = "nQVTNR100::tTarnSeriesCalibrationManager";
constexpr const char* kSimulatedManager = "nQVTNR100::tSimulatedCalibrationManager";

class CalibrationManagers : public testing::Test {
 protected:
  void SetUp() override {
    library = nQVOS::loadLibrary(QV_LIBRARY_PATH);
    ASSERT_NE(library, nullptr);
    nQVTNR100::tTarnSeriesEEPROMSupervisor::setRequestObserver(&observe, this);
  }
  void TearDown() override {
    nQVTNR100::tTarnSeriesEEPROMSupervisor::setRequestObserver(nullptr, nullptr);
    for (auto* m : managers) nQVMRL100::deleteThroughClass(m);
    proxies.clear();
    devices.clear();
    nQVOS::freeLibrary(library);
  }
  nTarnEmu::tEmulatedDevice& device(const std::u16string& password, bool simulated = false) {
    static u32 next = 500;
    nTarnEmu::tEmulatedDeviceOptions options;
    options.deviceNumber = next++;
    options.driver.simulated = simulated;
    nTarnEmu::tEEPROMContents contents = nTarnEmu::tEEPROMContents::forBoard(*nTarnEmu::findBoardModel(kBoard));
    std::copy(password.begin(), password.end(), contents.password.begin());
    options.eeprom = contents;
    std::string error;
    devices.push_back(nTarnEmu::tEmulatedDevice::create(kBoard, options, error));
    EXPECT_NE(devices.back(), nullptr) << error;
    return *devices.back();
  }
  nQVCAL110::iCalibrationManager* manager(const char* name, nTarnEmu::tEmulatedDevice& d) {
    tStatus2 s;
    auto* m = nTravex::newObjectAs<nQVCAL110::iCalibrationManager>(name, s);
    EXPECT_NE(m, nullptr) << s.getCode();
    if (!m) return nullptr;
    managers.push_back(m);
    proxies.push_back(std::make_unique<nQVMRL120::tDriverProxy>(d.board().deviceGUID(), nullptr, s));
    m->attach(*proxies.back(), s);
    EXPECT_EQ(s.getCode(), 0);
    return m;
  }
  static void calibrateWithContext(nQVCAL110::iCalibrationManager& m, f64 volts, tStatus2& s) {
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
  bool wroteEEPROM() const {
    return std::any_of(requests.begin(), requests.end(), [](u32 c) {
      return c == 256 || c == 258 || c == 262 || c == 265 || c == 267 || c == 268 || c == 270 || c == 272 || c == 273;
    });
  }

  std::vector<u32> requests;

 private:
  static void observe(const nQVORB100::tGUID&, u32 code, u32, u32, void* context) {
    static_cast<CalibrationManagers*>(context)->requests.push_back(code);
  }
  nQVOS::tModule* library = nullptr;
  std::vector<std::unique_ptr<nTarnEmu::tEmulatedDevice>> devices;
  std::vector<std::unique_ptr<nQVMRL120::tDriverProxy>> proxies;
  std::vector<nQVCAL110::iCalibrationManager*> managers;
};

TEST_F(CalibrationManagers, SessionsOfTheLocalManagerUseTheBoardsPassword) {
  const std::u16string password = u"k3Zq";
  auto& d = device(password);
  auto* m = manager(kLocalManager, d);
  ASSERT_NE(m, nullptr);
  u32 token = 0;
  tStatus2 wrong;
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
  EXPECT_TRUE(requests.empty());
}
}  // namespace
