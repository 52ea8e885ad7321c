#pragma once
// An emulated device (board, EEPROM image, lower driver) with the library started and a virtual
// clock, for the calibration runtime's tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "emulator/tAIFrontEnd.h"
#include "emulator/tCalibrationCircuit.h"
#include "emulator/tEmulatedDevice.h"
#include "framework/mrl/tDriverProxy.h"
#include "framework/pal/clock.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/module/startupTable.h"

namespace nTestSupport {
class CalibrationBench : public ::testing::Test {
 protected:
  static constexpr u32 kDevice = 41;

  void SetUp() override { nQVTNR100::runStartup(); }
  void TearDown() override {
    device.reset();
    nQVTNR100::runTeardown();
  }

  // An emulated device of `productID`; false (with a test failure) when it cannot be made.
  bool makeDevice(u32 productID, u32 number = kDevice) {
    device.reset();
    std::string error;
    nTarnEmu::tEmulatedDeviceOptions options;
    options.deviceNumber = number;
    device = nTarnEmu::tEmulatedDevice::create(productID, options, error);
    EXPECT_NE(device, nullptr) << error;
    if (!device) return false;
    nQVMDBG100::tStatus2 status;
    board = nQVTNR100::findBoard(productID, status);
    EXPECT_NE(board, nullptr);
    return board != nullptr;
  }
  nTarnEmu::tBoard& emulated() { return device->board(); }
  nTarnEmu::tCalibrationCircuit& circuit() { return device->board().calibration(); }
  nQVORB100::tGUID guid() { return device->board().deviceGUID(); }
  nQVMRL120::tDriverProxy proxy(const char* host = "") {
    nQVMDBG100::tStatus2 status;
    return nQVMRL120::tDriverProxy(guid(), host, status);
  }

  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock useClock{clock};
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device;
  const nQVTNR100::tBoardDescriptor* board = nullptr;
};
}  // namespace nTestSupport
