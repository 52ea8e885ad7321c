/*
 * Maps one of a board's bus windows for as long as the object lives and moves 16-bit registers
 * through it; the board is held by reference and must outlive the window.
 */
#pragma once
// A board window mapped over the bus for tests that program the emulated timing chip.
#include <gtest/gtest.h>

#include "emulator/tBoard.h"
#include "framework/pal/busAccess.h"
#include "framework/pal/iRegisterWindow.h"

namespace nTarnEmuTest {
struct tChipWindow {
  tChipWindow(nTarnEmu::tBoard& b, u32 index) : board(b) {
    i32 code = 0;
    mapping = board.bus().map(index, 0, 0, 0, &code);
    EXPECT_NE(mapping, nullptr);
  }
  ~tChipWindow() { board.bus().unmap(&mapping, nullptr); }
  // A copy's destructor would unmap the same mapping a second time.
  tChipWindow(const tChipWindow&) = delete;
  tChipWindow& operator=(const tChipWindow&) = delete;
  void write(u32 offset, u16 value) const { nQVPAL100::busWrite16(mapping->base + offset, value); }
  // Low half first, at the lower offset: 20000 goes out as 0x4E20 at low, then 0 at low + 2.
  void write32(u32 low, u32 value) const {
    write(low, static_cast<u16>(value));
    write(low + 2, static_cast<u16>(value >> 16));
  }
  u16 read(u32 offset) const { return nQVPAL100::busRead16(mapping->base + offset); }
  u32 read32(u32 low) const {
    const u16 l = read(low);
    return l | (u32(read(low + 2)) << 16);
  }
  nTarnEmu::tBoard& board;
  nQVPAL100::tBusMapping* mapping;
};
}  // namespace nTarnEmuTest
