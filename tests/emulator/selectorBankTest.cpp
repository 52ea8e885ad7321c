// The emulated timing chip's selector bank and PFI output drivers, through the chip's bus window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "emulator/tBoard.h"
#include "framework/pal/busAccess.h"
#include "framework/routing/tSelectorBankRegisters.h"
#include "framework/zrk/tMemMappedZRK.h"

namespace {
using nQVMRU220::tSelectorBankRegisters;
using nTarnEmu::tBoard;
using nTarnEmu::tSelectorSetting;

// Maps the chip's window for its own lifetime. It keeps a reference to the board, so the board
// must outlive it; in the test below `chip` is declared after `board` and is therefore destroyed
// first.
struct tChipWindow {
  explicit tChipWindow(tBoard& b) : board(b) {
    i32 code = 0;
    mapping = board.bus().map(tSelectorBankRegisters::kWindowIndex, 0, 0, 0, &code);
    EXPECT_NE(mapping, nullptr);
  }
  ~tChipWindow() { board.bus().unmap(&mapping, nullptr); }
  // Access is indirect: the address register selects the entry and the data register then carries
  // its value, so the address must be written first.
  void write(u32 entry, u16 value) const {
    nQVPAL100::busWrite16(mapping->base + tSelectorBankRegisters::kAddressOffset, static_cast<u16>(entry));
    nQVPAL100::busWrite16(mapping->base + tSelectorBankRegisters::kDataOffset, value);
  }
  // A read also writes the address register and so moves the chip's selected entry. The method can
  // be const because that state is in the chip, not in this object.
  u16 read(u32 entry) const {
    nQVPAL100::busWrite16(mapping->base + tSelectorBankRegisters::kAddressOffset, static_cast<u16>(entry));
    return nQVPAL100::busRead16(mapping->base + tSelectorBankRegisters::kDataOffset);
  }
  tBoard& board;
  nQVPAL100::tBusMapping* mapping;
};

TEST(SelectorBank, HoldsWhatEachSelectorPassesAndThePFIDrivers) {
  std::string error;
  auto board = tBoard::create(nTarnEmu::tBoardOptions::forProduct(0x2890, 71), error);
  ASSERT_NE(board, nullptr) << error;
  // Nothing after reset.
  for (u32 s = 0; s < tSelectorBankRegisters::kSelectorEntries; ++s) EXPECT_FALSE(board->selectorSetting(s)) << s;
  for (u32 p = 0; p < 10; ++p) EXPECT_FALSE(board->terminalOutputEnabled(p));

  tChipWindow chip(*board);
  // The second argument of selectorEntry comes back as the setting's flag: (3, 0) gives {3, false}
  // and (17, 1) gives {17, true}.
  chip.write(50, tSelectorBankRegisters::selectorEntry(3, 0));
  chip.write(255, tSelectorBankRegisters::selectorEntry(17, 1));
  // One bit for each output driver: bits 7 and 0 make 0x81, which turns on drivers 7 and 0 and
  // leaves 1 off.
  chip.write(tSelectorBankRegisters::kOutputEnableEntry, (1u << 7) | (1u << 0));
  chip.write(300, 0xFFFF);  // beyond the bank: dropped
  EXPECT_EQ(board->selectorSetting(50), (tSelectorSetting{3, false}));
  EXPECT_EQ(board->selectorSetting(255), (tSelectorSetting{17, true}));
  EXPECT_FALSE(board->selectorSetting(51));
  EXPECT_FALSE(board->selectorSetting(256));
  EXPECT_TRUE(board->terminalOutputEnabled(7));
  EXPECT_TRUE(board->terminalOutputEnabled(0));
  EXPECT_FALSE(board->terminalOutputEnabled(1));
  // The entry is 16 bits wide, so 16 has no bit. An index wrapped to 0 would wrongly find driver 0
  // on.
  EXPECT_FALSE(board->terminalOutputEnabled(16));
  // Read back as written; an entry that passes nothing reads 0.
  EXPECT_EQ(chip.read(50), tSelectorBankRegisters::selectorEntry(3, 0));
  EXPECT_EQ(chip.read(51), 0);
  EXPECT_EQ(chip.read(tSelectorBankRegisters::kOutputEnableEntry), (1u << 7) | 1u);
  // The 0xFFFF written to entry 300 left nothing behind, so the read gives 0.
  EXPECT_EQ(chip.read(300), 0);
  // Writing 0 takes a selector back to its state after reset, with no setting at all.
  chip.write(50, 0);
  EXPECT_FALSE(board->selectorSetting(50));

  // The chip's other registers are untouched by the bank.
  EXPECT_TRUE(board->zrkWriteLog().empty());
  EXPECT_TRUE(board->strobeLog().empty());
}
}  // namespace
