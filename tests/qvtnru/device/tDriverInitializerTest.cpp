// Device bring-up through the initializer on emulated boards, with the configuration store on its
// SQLite library (in memory): what each kind of device gets from the lower driver, the store and
// the EEPROM.
#include "qvtnru/device/tDriverInitializer.h"

#include <optional>

#include "framework/store/prdSetup.h"
#include "framework/supervisors/tTarnSeriesEEPROMLayout.h"
#include "qvtnru/device/storeDeviceProperties.h"
#include "qvtnru/device/tEEPROMRuntimeManager.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/tConfigStoreLoader.h"
#include "tests/helpers/tMemoryStore.h"
#include "tests/qvtnru/device/deviceTestSupport.h"

using namespace nQVTNR100;
using nQVMDBG100::tStatus2;
using nTestSupport::tRequestLog;
using tLayout = nQVTNR100::tTarnSeriesEEPROMLayout;

namespace {
// Bring-up is judged from outside: its effects are read back from the emulated driver's control
// log, the log of EEPROM requests and the configuration store.
class DriverInitializer : public nTestSupport::DeviceTest {
 protected:
  // The test's own store, which the library's loader then opens by the name registered.
  void SetUp() override {
    memory_.emplace();
    DeviceTest::SetUp();
    configStoreInitialize();
  }
  void TearDown() override {
    DeviceTest::TearDown();
    memory_.reset();
  }
  static nPRD::tPrdRef<nPRD::IprdStorage> store() {
    return nPRD::tPrdRef<nPRD::IprdStorage>::adopt(configStoreGetConfiguration(64, 0, nullptr));
  }
  // A device known to the configuration store.
  nTarnEmu::tEmulatedDevice& stored(u32 productID, nTarnEmu::tEmulatedDeviceOptions options = {}) {
    auto& d = device(productID, options);
    auto s = store();
    // ASSERT_TRUE works only in a function returning void, and this one returns a reference. A
    // null store is therefore reported here and stepped around by the if.
    EXPECT_TRUE(s);
    if (s) {
      EXPECT_EQ(nPRD::addDevice(*s.get(), d.board().deviceGUID(), u"Dev"), nPRD::kS_OK);
    }
    return d;
  }
  static nPRD::HRESULT property(const nQVORB100::tGUID& device, u32 id, u32& value) {
    nPRD::tPrdRef<nPRD::IprdObject> object;
    // A failed lookup of the device returns its own code and leaves value alone, so kE_NOTFOUND
    // speaks for an absent property only when the device itself is stored.
    nPRD::HRESULT hr = store()->getObjectByGUID(device, object.out());
    return nPRD::succeeded(hr) ? object->getU32Property(id, &value) : hr;
  }
  static u32 changeCount() {
    u32 n = 0;
    store()->getChangeCount(&n);
    return n;
  }
  // Proxy and initializer end with this call, so what a test checks afterwards has really reached
  // the device or the store. An error from building the proxy arrives in the same status.
  static void bringUp(nTarnEmu::tEmulatedDevice& d, tStatus2& status) {
    nQVMRL100::tDriverProxy proxy(d.board().deviceGUID(), "", status);
    tDriverInitializer initializer;
    initializer.initialize(proxy, status);
  }
  static nTarnEmu::tEmulatedDeviceOptions withEEPROM(u32 productID, u32 layout,
                                                     std::vector<std::pair<u32, u8>> bytes = {}) {
    nTarnEmu::tEmulatedDeviceOptions options;
    options.eeprom = contents(productID);
    // Set after contents(productID), so that the test's level replaces the one the default
    // contents bring along.
    options.eeprom->layoutLevel = layout;
    options.eeprom->bytes = std::move(bytes);
    return options;
  }

 private:
  std::optional<nTestSupport::tMemoryStore> memory_;
};
}  // namespace

TEST_F(DriverInitializer, RealDeviceStoresItsInformationAndFindsTheCurrentLayout) {
  auto& d = stored(0x2890);
  tRequestLog log(d.board().deviceGUID());
  // Taken after stored(), so that adding the device does not count in the difference.
  const u32 changes = changeCount();
  tStatus2 status;
  bringUp(d, status);
  ASSERT_EQ(status.getCode(), 0);
  // Code 19 asks for the simulated flag, 4 fetches the information words and 11 asks for the
  // product ID.
  EXPECT_EQ(d.driver().controlLog(), (std::vector<u32>{19, 4, 11}));
  const auto words = d.driver().informationWords();
  // Word i belongs to property 0x58C0000C + i, so the eight words fill 0x58C0000C to 0x58C00013.
  for (u32 i = 0; i < 8; ++i) {
    u32 value = 0;
    EXPECT_EQ(property(d.board().deviceGUID(), 0x58C0000C + i, value), nPRD::kS_OK);
    EXPECT_EQ(value, words[i]) << i;
  }
  EXPECT_EQ(changeCount(), changes + 1);  // the closing call
  // EEPROM requests are numbered apart from the driver's codes: here 1 is the start, 259 reads the
  // layout level and 4 is the stop. Level 11 calls for nothing more.
  EXPECT_EQ(log.codes(), (std::vector<u32>{1, 259, 4}));
}

// Code 19 decides: once it reports a simulated device, bring-up ends with status 0. Property
// 0x58C00010 is the fifth of the eight information words, and its absence shows that they were not
// stored.
TEST_F(DriverInitializer, SimulatedDeviceGetsNoFurtherCodeAndNoEEPROMRequest) {
  nTarnEmu::tEmulatedDeviceOptions options;
  options.driver.simulated = true;
  auto& d = stored(0x2890, options);
  tRequestLog log(d.board().deviceGUID());
  tStatus2 status;
  bringUp(d, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(d.driver().controlLog(), std::vector<u32>{19});
  EXPECT_TRUE(log.requests.empty());
  u32 value = 0;
  EXPECT_EQ(property(d.board().deviceGUID(), 0x58C00010, value), nPRD::kE_NOTFOUND);
}

// A cleared valid flag is not an error. Code 4 has been sent, but no property is written and the
// change count stays, so the closing call is skipped too; bring-up then goes on to code 11.
TEST_F(DriverInitializer, InformationThatIsNotValidStoresNothingAndTheEEPROMIsStillChecked) {
  nTarnEmu::tEmulatedDeviceOptions options;
  options.driver.informationValid = 0;
  auto& d = stored(0x2890, options);
  const u32 changes = changeCount();
  tStatus2 status;
  bringUp(d, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(d.driver().controlLog(), (std::vector<u32>{19, 4, 11}));
  u32 value = 0;
  EXPECT_EQ(property(d.board().deviceGUID(), 0x58C0000C, value), nPRD::kE_NOTFOUND);
  EXPECT_EQ(changeCount(), changes);
}

TEST_F(DriverInitializer, OldLayoutIsUpgradedAndMarkedCurrent) {
  auto& d = stored(0x2890, withEEPROM(0x2890, 10));
  tRequestLog log(d.board().deviceGUID());
  tStatus2 status;
  bringUp(d, status);
  ASSERT_EQ(status.getCode(), 0);
  // The first 259 reads the level 10. The run from the next 259 to the first 258 is
  // upgradeCalibrationFormat, and the second 258 then writes level 11. Because the level is
  // written last, an upgrade that fails on the way leaves 10 in place and the next bring-up tries
  // again.
  EXPECT_EQ(log.codes(), (std::vector<u32>{1, 259, 259, 259, 259, 261, 274, 272, 258, 258, 4}));
  EXPECT_EQ(d.eeprom().infoField(tLayout::kFieldLayoutLevel), 11u);
  EXPECT_EQ(d.eeprom().infoField(tLayout::kFieldExternalTemperature), 2457u);
  EXPECT_EQ(d.eeprom().externalConstant(tLayout::kConstantReference),
            d.eeprom().workingConstant(tLayout::kConstantReference));

  // The next bring-up finds the current layout and writes no layout field.
  tRequestLog again(d.board().deviceGUID());
  bringUp(d, status);
  EXPECT_EQ(again.codes(), (std::vector<u32>{1, 259, 4}));
  EXPECT_EQ(status.getCode(), 0);
}

namespace {
struct tMarkerCase {
  const char* label;
  u32 productID;
  u8 byte371, byte370;
  bool loads;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the label; without it a
// failing case would show as raw bytes.
void PrintTo(const tMarkerCase& c, std::ostream* os) { *os << c.label; }
class MarkerBytes : public DriverInitializer, public testing::WithParamInterface<tMarkerCase> {};
}  // namespace

TEST_P(MarkerBytes, LoadTheExternalCalibrationOnTheTwoModelsThatHaveThem) {
  const tMarkerCase& c = GetParam();
  // Level 11 keeps the upgrade's requests out of the log, so the marker's own requests stand out.
  auto options = withEEPROM(c.productID, 11, {{371, c.byte371}, {370, c.byte370}});
  options.eeprom->caldacs[0] = 140;  // the working set differs from the external set until 273
  auto& d = stored(c.productID, options);
  const u16 external = d.eeprom().externalConstant(20);
  tRequestLog log(d.board().deviceGUID());
  tStatus2 status;
  bringUp(d, status);
  ASSERT_EQ(status.getCode(), 0);
  std::vector<u32> expected{1};
  if (c.productID == 0x18B0 || c.productID == 0x18C0) expected.push_back(257);
  // Byte 370 is read only after byte 371 held 'b'. A size of 2 means that the model is one of the
  // two that are asked for markers at all.
  if (expected.size() == 2 && c.byte371 == 'b') expected.push_back(257);
  if (c.loads) expected.push_back(273);
  expected.insert(expected.end(), {259, 4});
  EXPECT_EQ(log.codes(), expected);
  if (c.loads) {
    EXPECT_EQ(d.eeprom().workingConstant(20), external);
    // Request 273 has also cleared the marker, as no byte write (256) appears in the expected log.
    // With the 0 in place the next bring-up does not load the external set again.
    EXPECT_EQ(d.eeprom().contents()[370], 0);
  } else {
    EXPECT_EQ(d.eeprom().contents()[370], c.byte370);
  }
}

// Traced through the expected list: both loading cases give 1, 257, 257, 273, 259, 4;
// OtherSecondByte lacks the 273; OtherFirstByte stops after one 257; OtherModel gives 1, 259, 4.
INSTANTIATE_TEST_SUITE_P(Models, MarkerBytes,
                         testing::Values(tMarkerCase{"PCI", 0x18B0, 'b', 'e', true},
                                         tMarkerCase{"PXI", 0x18C0, 'b', 'e', true},
                                         tMarkerCase{"OtherSecondByte", 0x18B0, 'b', 'x', false},
                                         tMarkerCase{"OtherFirstByte", 0x18C0, 'e', 'e', false},
                                         tMarkerCase{"OtherModel", 0x2890, 'b', 'e', false}));

TEST_F(DriverInitializer, UnknownProductFailsAndStillReleasesTheEEPROM) {
  nTarnEmu::tEmulatedDeviceOptions options;
  // The driver reports a product that the board's real model does not have. The EEPROM is started
  // before the lookup fails, so the stop has to be sent on the error path as well.
  options.driver.productID = 0xBEEF;
  auto& d = stored(0x2890, options);
  tRequestLog log(d.board().deviceGUID());
  tStatus2 status;
  bringUp(d, status);
  EXPECT_EQ(status.getCode(), -223747);
  EXPECT_STREQ(status.getComponent(), "qvtnru");
  EXPECT_EQ(log.codes(), (std::vector<u32>{1, 4}));

  tStatus2 after;
  // A second manager can start only when the reservation is gone; a bring-up that kept it would
  // make this start report kStatusReservedElsewhere.
  tEEPROMRuntimeManager next("", d.board().deviceGUID(), 0x2890, after);
  next.open(kEEPROMModeOrdinary, after);
  next.start(after);
  EXPECT_EQ(after.getCode(), 0);
}

TEST_F(DriverInitializer, FailuresOfTheLowerDriverAndTheStoreEndTheBringUp) {
  auto& failing = stored(0x2890);
  // Code 4 fails, so 11 is not sent and -7001 reaches the caller as it is.
  failing.driver().failCode(4, -7001);
  tStatus2 status;
  bringUp(failing, status);
  EXPECT_EQ(status.getCode(), -7001);
  EXPECT_EQ(failing.driver().controlLog(), (std::vector<u32>{19, 4}));

  // Here the driver answers code 4, but the words have no object in the store to go to. That error
  // also ends bring-up before code 11.
  auto& unknown = device(0x2890);  // not in the configuration store
  tStatus2 missing;
  bringUp(unknown, missing);
  EXPECT_EQ(missing.getCode(), kStatusStoreNotFound);
  EXPECT_EQ(unknown.driver().controlLog(), (std::vector<u32>{19, 4}));
}

TEST_F(DriverInitializer, IsCreatedByNameAsTheFrameworksInitializer) {
  i32 code = 0;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName("nQVTNR100::tDriverInitializer", code);
  ASSERT_NE(c, nullptr);
  auto* initializer = newInstanceAs<nQVMRL100::iDriverInitializer>(*c, code);
  ASSERT_NE(initializer, nullptr);
  auto& d = stored(0x18C0);
  tStatus2 status;
  nQVMRL100::tDriverProxy proxy(d.board().deviceGUID(), "", status);
  initializer->initialize(proxy, status);
  EXPECT_EQ(status.getCode(), 0);
  // An object made through its class is given back to the same class, not deleted directly.
  c->deleteInstance(initializer, code);
  EXPECT_EQ(code, 0);
}
