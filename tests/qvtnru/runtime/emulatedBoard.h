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

  std::unique_ptr<nTarnEmu::tBoard> board;
};
}  // namespace nTestSupport
