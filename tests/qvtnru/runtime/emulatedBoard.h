#pragma once
// An emulated board in the device tree for the runtime's tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "emulator/tBoard.h"
#include "framework/pal/iDeviceTree.h"

namespace nTestSupport {
class EmulatedBoard : public ::testing::Test {
 protected:
  static constexpr u32 kDevice = 7;

  void SetUp() override {
    std::string error;
    board = nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(0x18B0, kDevice), error);
    ASSERT_NE(board, nullptr) << error;
  }
  void TearDown() override { nQVPAL100::deviceTreeSetAvailable(true); }

  // The ways the platform can fail to give a device's bus: no device tree, no node, no bus.
  struct tPlatformFault {
    const char* what;
    bool tree;
    nTarnEmu::tFault fault;
    bool faulted;
  };
  static constexpr tPlatformFault kPlatformFaults[] = {
      {"no device tree", false, nTarnEmu::tFault::kNoBus, false},
      {"no node", true, nTarnEmu::tFault::kNoDeviceNode, true},
      {"no bus", true, nTarnEmu::tFault::kNoBus, true},
  };
  void inject(const tPlatformFault& f) {
    nQVPAL100::deviceTreeSetAvailable(f.tree);
    board->setFault(f.fault, f.faulted);
  }
  void heal(const tPlatformFault& f) {
    board->setFault(f.fault, false);
    nQVPAL100::deviceTreeSetAvailable(true);
  }

  std::unique_ptr<nTarnEmu::tBoard> board;
};
}  // namespace nTestSupport
