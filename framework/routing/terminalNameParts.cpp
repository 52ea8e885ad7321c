/*
 * Cuts a terminal name into views of its device and terminal parts, then finds the device's GUID;
 * the parts point into the caller's text, which must outlive them.
 */
#include "framework/routing/terminalNameParts.h"

#include "framework/hwcf/tDeviceConfiguration.h"

namespace nQVMRU220 {
tTerminalNameParts splitTerminalNameParts(std::u16string_view name) {
  if (name.empty() || name[0] != u'/') return {false, {}, name};
  const std::u16string_view rest = name.substr(1);
  const std::size_t slash = rest.find(u'/');
  if (slash == std::u16string_view::npos) return {true, rest, {}};
  // Only the first slash after the leading one divides the name: "/Dev1/a/b" gives "Dev1" and
  // "a/b".
  return {true, rest.substr(0, slash), rest.substr(slash + 1)};
}

bool deviceOfName(const tTerminalNameParts& parts, const nQVORB100::tGUID* defaultDevice, nQVORB100::tGUID& device,
                  nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return false;
  if (!parts.qualified) {
    // This false leaves the status untouched, so callers must test the return value too.
    if (!defaultDevice) return false;
    device = *defaultDevice;
    return true;
  }
  const nQVTVXS100::tCaseInsensitiveBasicString identifier(parts.device);
  if (identifier.failed()) {
    QV_RAISE(status, nQVPAL100::kStatusMemoryFull, "qvmru", nullptr);
    return false;
  }
  nQVMHWCF100::tDeviceConfiguration().getDeviceGuidByDeviceIdentifier(identifier, device, status);
  return status.isNotFatal();
}
}  // namespace nQVMRU220
