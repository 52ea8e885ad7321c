#pragma once
// The timing chip's selector bank as its window (bus window 1) shows it: an entry number written to
// the address register, then the entry read or written at the data register. Entries 0 to 255 are
// the selectors by their index in the board's topography: bit 15 set when the selector passes an
// input, bit 14 when it passes it inverted, bits 0 to 7 the input's position among the selector's
// inputs; 0 after reset. Entry 256 holds the output drivers of the PFI terminals, bit n for PFIn.
#include "framework/pal/tTypes.h"

namespace nQVMRU220 {
struct tSelectorBankRegisters {
  static constexpr u32 kWindowIndex = 1;
  static constexpr u32 kAddressOffset = 0x0C;
  static constexpr u32 kDataOffset = 0x0E;

  static constexpr u32 kSelectorEntries = 256;
  static constexpr u32 kOutputEnableEntry = 256;
  static constexpr u32 kOutputEnableLines = 16;

  static constexpr u16 kPasses = 0x8000;
  static constexpr u16 kInverted = 0x4000;
  static constexpr u16 kInputMask = 0x00FF;

  static constexpr u16 selectorEntry(u32 input, u32 inverted) {
    return static_cast<u16>(kPasses | (inverted ? kInverted : 0) | (input & kInputMask));
  }
};
}  // namespace nQVMRU220
