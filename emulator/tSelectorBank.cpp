/*
 * Models registers reached in two steps: an address write picks the entry that data reads and
 * writes then use until the next address write, with unknown entries reading 0 and ignoring
 * writes.
 */
#include "emulator/tSelectorBank.h"

namespace nTarnEmu {
u16 tSelectorBank::read(u32 offset) const {
  if (offset == tRegisters::kAddressOffset) return static_cast<u16>(address_);
  if (address_ < tRegisters::kSelectorEntries) return selectors_[address_];
  return address_ == tRegisters::kOutputEnableEntry ? outputEnables_ : 0;
}

void tSelectorBank::write(u32 offset, u16 value) {
  if (offset == tRegisters::kAddressOffset) {
    address_ = value;
  } else if (address_ < tRegisters::kSelectorEntries) {
    selectors_[address_] = value;
  } else if (address_ == tRegisters::kOutputEnableEntry) {
    outputEnables_ = value;
  }
}

std::optional<tSelectorSetting> tSelectorBank::selector(u32 index) const {
  // The index is tested before the array is read, and an entry without kPasses yields none
  // whatever its input bits hold.
  if (index >= tRegisters::kSelectorEntries || !(selectors_[index] & tRegisters::kPasses)) return std::nullopt;
  const u16 entry = selectors_[index];
  return tSelectorSetting{static_cast<u32>(entry & tRegisters::kInputMask), (entry & tRegisters::kInverted) != 0};
}

bool tSelectorBank::outputEnabled(u32 pfi) const {
  return pfi < tRegisters::kOutputEnableLines && (outputEnables_ >> pfi) & 1u;
}
}  // namespace nTarnEmu
