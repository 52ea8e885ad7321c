// The library's exported EEPROM and caldac functions, called by name in the loaded library against
// an emulated device entered in the hardware configuration as "Dev1".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "emulator/tCalibrationCircuit.h"
#include "emulator/tEmulatedDevice.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/mrl/tDeviceResourceRegistry.h"
#include "framework/os/loader.h"
#include "framework/pal/clock.h"
#include "framework/pal/memory.h"

namespace {
using nTarnEmu::tCaldacWrite;

// Each test gets a freshly loaded library, its four functions looked up by name, and a new
// emulated device known to them as "Dev1". The tests then compare what a function returns with
// what reached the device's caldac log or EEPROM.
class ExportedCalibrationFunctions : public testing::Test {
 protected:
  using tWriteEEPROM = void (*)(const char*, u32, u8);
  using tReadEEPROM = u8 (*)(const char*, u32);
  using tWriteSerialDAC = void (*)(const char*, i32, u16);
  using tWriteCaldac = i32 (*)(const char*, i32, u16);

  void SetUp() override {
    library = nQVOS::loadLibrary(QV_LIBRARY_PATH);
    ASSERT_NE(library, nullptr);
    // The cast checks nothing, so the pointer types above have to match the exported signatures
    // exactly.
    writeEEPROM = reinterpret_cast<tWriteEEPROM>(nQVOS::getProcAddress(library, "writeEEPROM"));
    readEEPROM = reinterpret_cast<tReadEEPROM>(nQVOS::getProcAddress(library, "readEEPROM"));
    writeSerialDAC = reinterpret_cast<tWriteSerialDAC>(nQVOS::getProcAddress(library, "writeSerialDAC"));
    writeCaldac = reinterpret_cast<tWriteCaldac>(nQVOS::getProcAddress(library, "writeCaldac"));
    ASSERT_TRUE(writeEEPROM && readEEPROM && writeSerialDAC && writeCaldac);
    std::string error;
    nTarnEmu::tEmulatedDeviceOptions options;
    options.deviceNumber = 23;
    device = nTarnEmu::tEmulatedDevice::create(0x18B0, options, error);  // PCI-7432T
    ASSERT_NE(device, nullptr) << error;
    nQVMDBG100::tStatus2 status;
    // The functions take just a device name; this entry is what leads them from "Dev1" to the
    // emulated device.
    nQVMHWCF100::tDeviceConfiguration::addDevice(device->board().deviceGUID(), nQVPAL100::tWString(u"Dev1"), {},
                                                 status);
    ASSERT_EQ(status.getCode(), 0);
  }
  void TearDown() override {
    // Lifted first, so that an allocation fault left by a test that stopped early does not strike
    // the cleanup or the next test.
    nQVPAL100::memClearFault();
    // TearDown also runs when SetUp stopped at an ASSERT, hence the null checks. The entry is
    // removed while the device exists, because its GUID comes from the device.
    if (device) nQVMHWCF100::tDeviceConfiguration::removeDevice(device->board().deviceGUID());
    device.reset();
    if (library) nQVOS::freeLibrary(library);
  }
  nTarnEmu::tCalibrationCircuit& circuit() { return device->board().calibration(); }

  nQVPAL100::tVirtualClock clock;
  // Declared after the clock it refers to, so it is destroyed before it.
  nQVPAL100::tScopedClock useClock{clock};
  nQVOS::tModule* library = nullptr;
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device;
  tWriteEEPROM writeEEPROM = nullptr;
  tReadEEPROM readEEPROM = nullptr;
  tWriteSerialDAC writeSerialDAC = nullptr;
  tWriteCaldac writeCaldac = nullptr;
};
}  // namespace

TEST_F(ExportedCalibrationFunctions, WriteCaldacByIndex) {
  struct tCase {
    i32 index;
    i32 code;
    i32 caldac;  // 0: nothing written
  };
  // The rows stand at the ends of two runs: 0 to 13 give caldacs 20 to 33 (index plus 20), 14 to
  // 33 give 36 to 55 (index plus 22). Caldacs 34 and 35 are passed over, and 34 is the first index
  // refused.
  const tCase cases[] = {{0, 0, 20}, {13, 0, 33}, {14, 0, 36}, {23, 0, 45}, {24, 0, 46},
                         {33, 0, 55}, {34, -50003, 0}, {-1, -50003, 0}, {1000, -50003, 0}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.index);
    // Emptied for each row, so that the log holds that row's write alone.
    circuit().clearCaldacLog();
    EXPECT_EQ(writeCaldac("dev1", c.index, 77), c.code);  // names compare without regard to case
    if (c.caldac) {
      EXPECT_EQ(circuit().caldacLog(), (std::vector<tCaldacWrite>{{static_cast<u32>(c.caldac), 77}}));
    } else {
      EXPECT_TRUE(circuit().caldacLog().empty());
    }
  }
}

TEST_F(ExportedCalibrationFunctions, WriteSerialDACByNumber) {
  // Here the number is the caldac itself, not an index: 47 is logged as 47. The function returns
  // nothing, so the log is the only evidence that the other two calls wrote nothing.
  writeSerialDAC("Dev1", 47, 9);
  writeSerialDAC("Dev1", 19, 9);   // no bag: nothing
  writeSerialDAC("Dev1", 100, 9);  // AO channel 1's bag refuses it
  EXPECT_EQ(circuit().caldacLog(), (std::vector<tCaldacWrite>{{47, 9}}));
}

TEST_F(ExportedCalibrationFunctions, EEPROMBytes) {
  nQVMDBG100::tStatus2 status;
  const u8 byte = 0xA7;
  // Written through the device and not by writeEEPROM, so that readEEPROM is checked on its own
  // first.
  device->eeprom().write(0x0172, &byte, 1, status);
  EXPECT_EQ(readEEPROM("Dev1", 0x10172), 0xA7);  // the address is cut to 16 bits
  writeEEPROM("Dev1", 0x0173, 0x5A);
  EXPECT_EQ(device->eeprom().contents()[0x0173], 0x5A);
  EXPECT_EQ(readEEPROM("Dev1", 0x0173), 0x5A);
  // The whole contents are compared, so a refused write that landed at some other address would
  // show too.
  const std::vector<u8> before = device->eeprom().contents();
  writeEEPROM("Dev1", 0x900, 1);  // beyond the EEPROM: refused by its supervisor
  EXPECT_EQ(device->eeprom().contents(), before);
  EXPECT_EQ(readEEPROM("Dev1", 0x900), 0);
}

TEST_F(ExportedCalibrationFunctions, NamesTheConfigurationDoesNotHoldDoNothing) {
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // deduce.
  for (const char* name : {static_cast<const char*>(nullptr), "Dev9", ""}) {
    SCOPED_TRACE(name ? name : "null");
    EXPECT_EQ(writeCaldac(name, 3, 1), -50004);
    writeSerialDAC(name, 23, 1);
    writeEEPROM(name, 0x0100, 1);
    EXPECT_EQ(readEEPROM(name, 0x0100), 0);
  }
  EXPECT_TRUE(circuit().caldacLog().empty());
}

TEST_F(ExportedCalibrationFunctions, DeviceReservedByAnotherRuntime) {
  nQVMDBG100::tStatus2 status;
  const nQVMRL100::tGeneralIdentifier bag(device->board().deviceGUID(), "AOChan0CalDacs", 0, status);
  // Its address alone serves as the owner's identity, and the release has to pass the same one.
  const int owner = 0;
  nQVMRL100::tDeviceResourceRegistry::claim(bag, &owner, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(writeCaldac("Dev1", 5, 1), -200324);
  EXPECT_TRUE(circuit().caldacLog().empty());
  nQVMRL100::tDeviceResourceRegistry::release(bag, &owner);
  // The same call as the refused one: index 5 lies in the claimed bag, and the refusal does not
  // outlast the claim.
  EXPECT_EQ(writeCaldac("Dev1", 5, 1), 0);
}

// A hardware configuration that could not be created is created by a later call.
TEST_F(ExportedCalibrationFunctions, FailedConfigurationIsCreatedLater) {
  nQVPAL100::memFailAfter(1);
  EXPECT_EQ(writeCaldac("Dev1", 0, 5), -50352);
  nQVPAL100::memClearFault();
  EXPECT_EQ(writeCaldac("Dev1", 0, 5), 0);
  // A single entry shows that the failed call wrote nothing.
  EXPECT_EQ(circuit().caldacLog(), (std::vector<tCaldacWrite>{{20, 5}}));
}
