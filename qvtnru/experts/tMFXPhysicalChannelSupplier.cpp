/*
 * Builds the alias list of a channel entry from a counter that runs through one walk. Starting an
 * enumeration zeroes the counter before the base class walks the device, and each entry that is
 * not a port then takes the next number. A line's number therefore depends on the order of visits,
 * not on data in the entry.
 */
#include "qvtnru/experts/tMFXPhysicalChannelSupplier.h"

#include <cstdio>

namespace nQVTNX100 {
namespace {
constexpr std::size_t kAliasCapacity = 64;

// The format "line%d" of `n`, at most 63 characters.
nQVTVXS100::tCaseInsensitiveBasicString lineAlias(u32 n) {
  char narrow[kAliasCapacity] = {};
  std::snprintf(narrow, sizeof narrow, "line%d", static_cast<int>(n));
  // The zero fill supplies the terminator, because the loop stops before copying it.
  char16_t text[kAliasCapacity] = {};
  for (std::size_t i = 0; narrow[i]; ++i) text[i] = static_cast<char16_t>(narrow[i]);
  return nQVTVXS100::tCaseInsensitiveBasicString(text);
}
}  // namespace

void tMFXPhysicalChannelSupplier::enumerate(const nQVORB100::tGUID& device,
                                            nQVMHWCF100::tPhysicalChannelInfoList& channels,
                                            nQVMHWCF100::tMHWConfiguration& configuration,
                                            nQVMDBG100::tStatus2& status) {
  lineCounter_ = 0;
  tPhysicalChannelSupplier::enumerate(device, channels, configuration, status);
}

void tMFXPhysicalChannelSupplier::getAliases(const nQVTNR100::tChannelDescriptor& entry,
                                             nQVMHWCF100::tNameList& aliases, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  bool ok = true;
  if (entry.isPort == 0) {
    nQVTVXS100::tCaseInsensitiveBasicString alias = lineAlias(lineCounter_);
    // Ports take no number: line, port, line gives "line0", nothing, "line1".
    ++lineCounter_;
    ok = !alias.failed() && aliases.push_back(std::move(alias));
  }
  if (ok && entry.terminalName) {
    nQVTVXS100::tCaseInsensitiveBasicString name;
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (const char* c = entry.terminalName; ok && *c; ++c)
      ok = name.append(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    ok = ok && !name.failed() && aliases.push_back(std::move(name));
  }
  if (!ok) status.setCode(nQVPAL100::kStatusMemoryFull);
}
}  // namespace nQVTNX100
