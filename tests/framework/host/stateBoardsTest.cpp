// The boards of a state directory: only the images an emulated board opens again, by device number;
// a board entered takes the lowest free number, and is found again by its number or its model.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "emulator/tEmulatedDevice.h"
#include "framework/host/stateBoards.h"
#include "tests/helpers/remoteHost.h"

namespace {
using nQVMHST100::tStateBoard;

constexpr u32 kPCI7562T = 0x1270, kPXI3824 = 0x7142, kPCI7566T = 0x2890;

// A board entered into `directory` before: its EEPROM image, as a host leaves it.
bool enterBoard(const std::string& directory, u32 product, u32 device) {
  nTarnEmu::tEmulatedDeviceOptions options;
  options.deviceNumber = device;
  options.stateDirectory = directory;
  std::string error;
  return nTarnEmu::tEmulatedDevice::create(product, options, error) != nullptr;
}

std::vector<u32> devicesOf(const std::string& directory) {
  std::vector<u32> numbers;
  for (const tStateBoard& b : nQVMHST100::boardsInStateDirectory(directory)) numbers.push_back(b.deviceNumber);
  return numbers;
}

TEST(StateBoards, AreTheImagesOfTheirOwnNameOnly) {
  nQVTest::tTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // Listed: the names an image of an emulated model takes. Passed over: a product no model has,
  // and names that read as a board but are not the name its image is opened at.
  for (const char* name : {"eeprom-2890-1.bin", "eeprom-18B0-12.bin", "eeprom-FFFF-1.bin", "eeprom-18b0-2.bin",
                           "eeprom-2890-03.bin", "eeprom-2890-+4.bin", "eeprom-2890-1.bin.tmp-0a1b2c3d", "eeprom-2890-0.bin",
                           "eeprom-2890-5.binx", "notes.txt"})
    std::ofstream(dir.path() + "/" + name) << "x";
  const std::vector<nQVMHST100::tStateBoard> boards = nQVMHST100::boardsInStateDirectory(dir.path());
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[0].productID, 0x2890u);
  EXPECT_EQ(boards[0].deviceNumber, 1u);
  EXPECT_EQ(boards[1].productID, 0x18B0u);
  EXPECT_EQ(boards[1].deviceNumber, 12u);
}

TEST(StateBoards, TakeTheLowestFreeDeviceNumber) {
  nQVTest::tTempDir dir;
  EXPECT_EQ(nQVMHST100::nextStateDeviceNumber(dir.path()), 1u);
  ASSERT_TRUE(enterBoard(dir.path(), kPCI7562T, 1));
  ASSERT_TRUE(enterBoard(dir.path(), kPXI3824, 3));
  EXPECT_EQ(devicesOf(dir.path()), (std::vector<u32>{1, 3}));
  EXPECT_EQ(nQVMHST100::nextStateDeviceNumber(dir.path()), 2u);
  std::string error;
  const auto entered = nQVMHST100::findOrEnterStateBoard(dir.path(), std::nullopt, "PCI-7566T", error);
  ASSERT_TRUE(entered) << error;
  EXPECT_EQ(entered->productID, kPCI7566T);
  EXPECT_EQ(entered->deviceNumber, 2u);
  // A board that is there is found again, not entered twice.
  const auto again = nQVMHST100::findOrEnterStateBoard(dir.path(), std::nullopt, "PXI-3824", error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->deviceNumber, 3u);
}

TEST(StateBoards, AreFoundByDeviceNumberOrByTheirOnlyModel) {
  nQVTest::tTempDir dir;
  const std::string& d = dir.path();
  ASSERT_TRUE(enterBoard(d, kPCI7562T, 1));
  ASSERT_TRUE(enterBoard(d, kPXI3824, 2));
  ASSERT_TRUE(enterBoard(d, kPCI7562T, 4));
  struct tCase {
    std::optional<u32> device;
    const char* model;
    u32 found;  // 0: none
    std::string error;
  };
  const tCase cases[] = {
      {2, "", 2, ""},
      {2, "PXI-3824", 2, ""},
      {std::nullopt, "PXI-3824", 2, ""},
      {4, "PCI-7562T", 4, ""},
      {3, "", 0, d + " holds no device 3"},
      {2, "PCI-7562T", 0, "device 2 of " + d + " is a PXI-3824, not a PCI-7562T"},
      {std::nullopt, "PCI-7562T", 0, d + " holds 2 boards of the PCI-7562T: devices 1 and 4"},
      {std::nullopt, "PCI-7566T", 0, d + " holds no PCI-7566T"},
      {std::nullopt, "", 0, d + " holds 3 boards: devices 1, 2 and 4"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.device.value_or(0)) + " " + c.model);
    std::string error;
    const std::optional<tStateBoard> b = nQVMHST100::findStateBoard(d, c.device, c.model, error);
    EXPECT_EQ(b ? b->deviceNumber : 0u, c.found);
    EXPECT_EQ(error, c.error);
    // Entering finds the same, and enters nothing where a device number was asked for.
    const std::optional<tStateBoard> e = nQVMHST100::findOrEnterStateBoard(d, c.device, c.model, error);
    if (std::string(c.model) != "PCI-7566T") {
      EXPECT_EQ(e ? e->deviceNumber : 0u, c.found);
    }
  }
  EXPECT_EQ(devicesOf(d), (std::vector<u32>{1, 2, 4}));
}
}  // namespace
