/*
 * Builds an emulated board for one device number, connects it to a kernel companion and opens the
 * AI hardware registry on top, all under a virtual clock. Tests drive the hardware side through
 * the board, companion and front end, and reach the code under test through a registry record that
 * is acquired on first use and then kept. Set-up runs from the clock up to the registry, and
 * teardown undoes it in reverse.
 */
#pragma once
// An emulated board with the kernel companion, a virtual clock and the AI hardware registry, for the
// tests of the AI primitives, taps and supervisors.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "emulator/tAIFrontEnd.h"
#include "emulator/tBoard.h"
#include "emulator/tKernelCompanion.h"
#include "framework/pal/clock.h"
#include "qvtnru/runtime/aiHardwareRegistry.h"
#include "qvtnru/runtime/tAISubsystem.h"

namespace nTestSupport {
inline constexpr u32 kPCI7432T = 0x18B0;  // 16 bits
inline constexpr u32 kPCI7562T = 0x1270;  // 16 bits, CS5101A
inline constexpr u32 kPCI7351T = 0x1350;  // 12 bits

class AIHardware : public ::testing::Test {
 protected:
  static constexpr u32 kDevice = 7;

  explicit AIHardware(u32 productID = kPCI7432T) : productID_(productID) {}

  // The clock goes in first, so that whatever is built after it runs on virtual time. The registry
  // comes last, once the board and its companion exist.
  void SetUp() override {
    use_.emplace(clock);
    std::string error;
    board = nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(productID_, kDevice), error);
    ASSERT_NE(board, nullptr) << error;
    companion = std::make_unique<nTarnEmu::tKernelCompanion>();
    device = &companion->addBoard(*board);
    nQVTNP100::initializeAIHardwareRegistry();
  }
  void TearDown() override {
    nQVTNP100::tearDownAIHardwareRegistry();
    // GoogleTest still calls TearDown after a fatal failure in SetUp. If the board could not be
    // created, there is no companion to remove it from.
    if (companion) companion->removeBoard(*board);
    companion.reset();
    board.reset();
    use_.reset();
  }

  // The device's record from the registry (one reference).
  nQVTNP100::tAIDeviceRecord* acquire() {
    nQVMDBG100::tStatus2 status;
    nQVTNP100::tAIDeviceRecord* r = nQVTNP100::acquireAIHardware(kDevice, board->deviceGUID(), status);
    EXPECT_EQ(status.getCode(), 0);
    return r;
  }
  nQVTNP100::tAISubsystem& subsystem() {
    // The first call takes the reference and later calls reuse it, so the reference count stays at
    // one however often a test asks for the subsystem.
    if (!record) record = acquire();
    return *record->subsystem;
  }
  nTarnEmu::tAIFrontEnd& frontEnd() { return board->aiFrontEnd(); }
  void fillFIFO(std::initializer_list<u16> samples) {
    for (u16 s : samples) board->pushFIFOSample(s);
  }

  nQVPAL100::tVirtualClock clock;
  std::unique_ptr<nTarnEmu::tBoard> board;
  std::unique_ptr<nTarnEmu::tKernelCompanion> companion;
  nTarnEmu::tCompanionDevice* device = nullptr;
  // Null until subsystem() has been called; a test that reads it directly has to make that call
  // first.
  nQVTNP100::tAIDeviceRecord* record = nullptr;

 private:
  u32 productID_;
  // Optional, so that the clock is installed in SetUp and taken out at the end of TearDown, while
  // the clock member still exists.
  std::optional<nQVPAL100::tScopedClock> use_;
};
}  // namespace nTestSupport
