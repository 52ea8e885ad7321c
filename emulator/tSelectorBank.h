#pragma once
// The timing chip's selector bank of an emulated board: for each selector of the board's topography
// the input it passes and whether inverted (nothing after reset), and the output drivers of the PFI
// terminals. Reached through the timing chip's window at the offsets of tSelectorBankRegisters: an
// entry number at the address register, the entry at the data register. The board holds the bank
// and serializes its accesses.
#include <array>
#include <optional>

#include "framework/routing/tSelectorBankRegisters.h"

namespace nTarnEmu {
struct tSelectorSetting {
  u32 input;
  bool inverted;
  bool operator==(const tSelectorSetting& o) const { return input == o.input && inverted == o.inverted; }
};

class tSelectorBank {
 public:
  using tRegisters = nQVMRU220::tSelectorBankRegisters;

  // True for the window offsets the bank serves.
  static bool serves(u32 offset) { return offset == tRegisters::kAddressOffset || offset == tRegisters::kDataOffset; }
  u16 read(u32 offset) const;
  void write(u32 offset, u16 value);

  // What the selector passes; none while it passes nothing (or for an index beyond the bank).
  std::optional<tSelectorSetting> selector(u32 index) const;
  bool outputEnabled(u32 pfi) const;

 private:
  u32 address_ = 0;
  std::array<u16, tRegisters::kSelectorEntries> selectors_{};
  u16 outputEnables_ = 0;
};
}  // namespace nTarnEmu
