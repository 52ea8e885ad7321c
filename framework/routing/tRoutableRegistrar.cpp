/*
 * Writes a primitive's stored routing settings into the selector bank on commit and restores the
 * old entries on uncommit or finish. applySettings only keeps a copy; the board changes when
 * control calls apply, which maps the window, saves each entry before overwriting it and then sets
 * applied_. putBack needs that mapping, so it unmaps last.
 */
#include "framework/routing/tRoutableRegistrar.h"

#include "framework/mrl/runtimeStatus.h"
#include "framework/routing/tSelectorBankRegisters.h"

namespace nQVTNR100 {
using nQVMDBG100::tStatus2;
using nQVMRU220::tSelectorBankRegisters;

void tRoutableRegistrar::applySettings(const nQVMRL100::iPrimitiveSettings* settings, tStatus2& status) {
  const auto* s = settingsAs<nQVMRU220::tRoutingSettings>(settings, status);
  if (!s) return;
  settings_ = *s;
  if (settings_.failed()) raise(status, nQVPAL100::kStatusMemoryFull);
}

// The address register selects the entry that the data register then reaches, so the address write
// comes first and no other entry may be selected in between.
u16 tRoutableRegistrar::readEntry(u32 entry) const {
  window_.write(tSelectorBankRegisters::kAddressOffset, static_cast<u16>(entry));
  return window_.read(tSelectorBankRegisters::kDataOffset);
}

void tRoutableRegistrar::writeEntry(u32 entry, u16 value) const {
  window_.write(tSelectorBankRegisters::kAddressOffset, static_cast<u16>(entry));
  window_.write(tSelectorBankRegisters::kDataOffset, value);
}

void tRoutableRegistrar::apply(tStatus2& status) {
  // A second commit without an uncommit restores the board first; otherwise the entries saved next
  // would hold this primitive's own values.
  putBack();
  window_.map(settings_.device, tSelectorBankRegisters::kWindowIndex, status);
  if (status.isFatal()) return;
  // Room for every old value is secured before the first write, so no entry is changed that could
  // not be put back.
  if (!saved_.reserve(settings_.selectors.size() + settings_.outputLines.size())) {
    window_.unmap();
    return raise(status, nQVPAL100::kStatusMemoryFull);
  }
  for (const nQVMRU220::tSelectorSetting& s : settings_.selectors) {
    if (s.selector >= tSelectorBankRegisters::kSelectorEntries) continue;
    saved_.push_back({s.selector, readEntry(s.selector)});  // storage reserved above
    writeEntry(s.selector, tSelectorBankRegisters::selectorEntry(s.input, s.inverted));
  }
  for (const u32 line : settings_.outputLines) {
    if (line >= tSelectorBankRegisters::kOutputEnableLines) continue;
    const u16 enables = readEntry(tSelectorBankRegisters::kOutputEnableEntry);
    saved_.push_back({tSelectorBankRegisters::kOutputEnableEntry, enables});
    writeEntry(tSelectorBankRegisters::kOutputEnableEntry, static_cast<u16>(enables | (1u << line)));
  }
  applied_ = true;
}

void tRoutableRegistrar::putBack() {
  if (!applied_) return;
  for (std::size_t i = saved_.size(); i-- > 0;) writeEntry(saved_[i].entry, saved_[i].value);
  saved_.clear();
  window_.unmap();
  applied_ = false;
}

void tRoutableRegistrar::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                 nQVMRL100::tFixedSizeControlParameterBlock*, tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kCommit:
      apply(status);
      return;
    case kUncommit:
      putBack();
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}

void tRoutableRegistrar::finish(tStatus2&) { putBack(); }
}  // namespace nQVTNR100
