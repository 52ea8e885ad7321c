// The device client against emulated devices: the EEPROM check and what it sends.
#include <gtest/gtest.h>

#include <memory>

#include "emulator/tEmulatedDevice.h"
#include "qvtnru/device/tDriverClient.h"
#include "qvtnru/device/tEEPROMRuntimeManager.h"
#include "tests/qvtnru/device/deviceTestSupport.h"

namespace {
using namespace nQVTNR100;

// One emulated device and the code that checkDevice must leave in the status.
struct tDeviceCase {
  const char* what;
  u32 productID;
  u32 eepromBits;  // 0: the board's factory EEPROM
  bool simulated;
  i32 code;
};

// The last row repeats the fourth, product 0x18B0 with 12 bits, and changes only the simulated
// flag. The expected code goes from kStatusEEPROMNotOfBoard to 0, which shows that the flag alone
// turns the check off.
constexpr tDeviceCase kDeviceCases[] = {
    {"16-bit board", 0x18B0, 0, false, 0},
    {"12-bit board", 0x2A80, 0, false, 0},
    {"QUBX-2730", 0x0329, 0, false, 0},
    {"16-bit board, EEPROM of a 12-bit one", 0x18B0, 12, false, kStatusEEPROMNotOfBoard},
    {"12-bit board, EEPROM of a 16-bit one", 0x2A80, 16, false, kStatusEEPROMNotOfBoard},
    {"simulated device, other bits", 0x18B0, 12, true, 0},
};

class ClientOnDevice : public ::testing::TestWithParam<tDeviceCase> {
 protected:
  void SetUp() override {
    const tDeviceCase& c = GetParam();
    nTarnEmu::tEmulatedDeviceOptions options;
    options.deviceNumber = 41;
    options.driver.simulated = c.simulated;
    if (c.eepromBits) {
      // Starts from the contents made for this very board and changes only adcBits, so a failed
      // check can have no other cause.
      options.eeprom = nTarnEmu::tEEPROMContents::forBoard(*nTarnEmu::findBoardModel(c.productID));
      options.eeprom->adcBits = c.eepromBits;
    }
    std::string error;
    device = nTarnEmu::tEmulatedDevice::create(c.productID, options, error);
    ASSERT_NE(device, nullptr) << error;
    proxy = std::make_unique<nQVMRL120::tDriverProxy>(device->board().deviceGUID(), "", status);
    client.initialize(*proxy, status);
    ASSERT_EQ(status.getCode(), 0);
  }

  // The primitive kind names, and the EEPROM record that crosses to its supervisor by class.
  nTestSupport::tDeviceStartup startup;
  // Members are destroyed in reverse order: the client goes before the proxy it was initialized
  // with, and the proxy before the device.
  nQVMDBG100::tStatus2 status;
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device;
  std::unique_ptr<nQVMRL120::tDriverProxy> proxy;
  tDriverClient client;
};

TEST_P(ClientOnDevice, ChecksTheEEPROMOfARealDevice) {
  const tDeviceCase& c = GetParam();
  ASSERT_NE(client.getBoard(), nullptr);
  EXPECT_EQ(client.getBoard()->productID, c.productID);
  // Initializing the client in SetUp has already logged control codes, so the log is emptied to
  // leave only what checkDevice sends.
  device->driver().clearControlLog();
  client.checkDevice(status);
  EXPECT_EQ(status.getCode(), c.code);
  if (c.code) {
    EXPECT_STREQ(status.getComponent(), "qvtnru");
  }
  // No control code goes to the lower driver; a simulated device is not asked anything.
  EXPECT_TRUE(device->driver().controlLog().empty());
}

// Named by index because a test name may hold only letters, digits and underscores, while the what
// texts contain spaces and commas.
INSTANTIATE_TEST_SUITE_P(Devices, ClientOnDevice, ::testing::ValuesIn(kDeviceCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A plain TEST does not run the fixture's SetUp, so the device, proxy and client are built here.
TEST(ClientOnDevice, EEPROMHeldElsewhereFailsTheCheck) {
  nTestSupport::tDeviceStartup startup;
  std::string error;
  auto device = nTarnEmu::tEmulatedDevice::create(0x18B0, nTarnEmu::tEmulatedDeviceOptions{}, error);
  ASSERT_NE(device, nullptr) << error;
  const nQVORB100::tGUID guid = device->board().deviceGUID();
  nQVMDBG100::tStatus2 status;
  nQVMRL120::tDriverProxy proxy(guid, "", status);
  tDriverClient client;
  client.initialize(proxy, status);
  // Uses the same GUID as the client's proxy, so both compete for one EEPROM.
  tEEPROMRuntimeManager holder("", guid, 0x18B0, status);
  holder.open(kEEPROMModeOrdinary, status);
  holder.start(status);
  ASSERT_EQ(status.getCode(), 0);
  client.checkDevice(status);
  EXPECT_EQ(status.getCode(), kStatusReservedElsewhere);
  // The client's manager let go of everything: once the holder stops, the check passes.
  nQVMDBG100::tStatus2 after;
  // Uses a new status, since the first still carries kStatusReservedElsewhere.
  holder.stop(after);
  client.checkDevice(after);
  EXPECT_EQ(after.getCode(), 0);
}

TEST(ClientOnDevice, InitializeSendsCodes19And11) {
  std::string error;
  auto device = nTarnEmu::tEmulatedDevice::create(0x2890, nTarnEmu::tEmulatedDeviceOptions{}, error);
  ASSERT_NE(device, nullptr) << error;
  nQVMDBG100::tStatus2 status;
  nQVMRL120::tDriverProxy proxy(device->board().deviceGUID(), "", status);
  tDriverClient client;
  client.initialize(proxy, status);
  client.sendControlCode2(status);
  EXPECT_EQ(status.getCode(), 0);
  // The log is never cleared here, so the comparison covers everything since the device was
  // created: 19 and 11 from initialize, in that order, then 2 from sendControlCode2, and nothing
  // else.
  EXPECT_EQ(device->driver().controlLog(), (std::vector<u32>{19, 11, 2}));
  ASSERT_NE(client.getBoard(), nullptr);
  EXPECT_STREQ(client.getBoard()->modelName, "PCI-7566T");
}
}  // namespace
