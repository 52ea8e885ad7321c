/*
 * Turns terminal names into devices and terminals and back, and tells whether two names reach the
 * same terminal. A name is split at its device part, the hardware configuration finds the device,
 * and the device's topography turns the rest into an id. resolve and isSameTerminal do this
 * through locate, which lets a missing device or topography pass so that the name can still be
 * handled as text. qualifyName and splitTerminalName work on the text and the device alone.
 * Results are built in locals and moved out last, so an error found earlier leaves the caller's
 * arguments unchanged.
 */
#include "framework/routing/tTerminalUtilities.h"

#include "framework/dbg/raiseAt.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/os/codePage.h"
#include "framework/routing/routingStatus.h"

namespace nQVMRU220 {
namespace {
constexpr const char* kComponent = "qvmru";

void raise(nQVMDBG100::tStatus2& status, i32 code,
           nQVMDBG100::tSourceLocation where = nQVMDBG100::tSourceLocation::current()) {
  nQVMDBG100::raiseAt(status, code, kComponent, where);
}

// Text in the default code page into UTF-16; false when it does not convert.
bool widen(std::string_view text, nQVPAL100::tWString& out) {
  out.clear();
  // Empty text has to return here, because below a conversion length of 0 counts as a failure.
  if (text.empty()) return true;
  const i32 length = static_cast<i32>(text.size());
  // The first call has no buffer and only returns the length needed; the second must fill exactly
  // that many units.
  const i32 n = nQVOS::multiByteToWideChar(nQVOS::kCodePageDefault, 0, text.data(), length, nullptr, 0);
  if (n <= 0 || !out.resize(static_cast<std::size_t>(n))) return false;
  return nQVOS::multiByteToWideChar(nQVOS::kCodePageDefault, 0, text.data(), length, out.data(), n) == n;
}

bool narrow(std::u16string_view text, nQVPAL100::tString& out) {
  out.clear();
  if (text.empty()) return true;
  const i32 length = static_cast<i32>(text.size());
  const i32 n = nQVOS::wideCharToMultiByte(nQVOS::kCodePageDefault, 0, text.data(), length, nullptr, 0);
  if (n <= 0 || !out.resize(static_cast<std::size_t>(n))) return false;
  return nQVOS::wideCharToMultiByte(nQVOS::kCodePageDefault, 0, text.data(), length, out.data(), n) == n;
}

// "/" + device + "/" + terminal.
bool qualified(std::u16string_view device, std::u16string_view terminal, nQVPAL100::tWString& out) {
  out.clear();
  return out.append(u'/') && out.append(device) && out.append(u'/') && out.append(terminal);
}
}  // namespace

void tTerminalUtilities::qualifyName(const nQVORB100::tGUID& device, const nQVPAL100::tString& channel,
                                     nQVTVXS100::tCaseInsensitiveBasicString& qualifiedName,
                                     nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQVPAL100::tWString identifier;
  nQVMHWCF100::tDeviceConfiguration().getDeviceIdentifier(device, identifier, status);
  if (status.isFatal()) return;
  // Every leading slash goes, so on Dev1 both "PFI0" and "//PFI0" become "/Dev1/PFI0". Slashes
  // further in are kept.
  std::string_view bare = channel.view();
  while (!bare.empty() && bare.front() == '/') bare.remove_prefix(1);
  nQVPAL100::tWString wide;
  nQVTVXS100::tCaseInsensitiveBasicString result;
  // The buffer's failed flag tells a lack of memory from text that does not convert.
  if (!widen(bare, wide)) return raise(status, wide.failed() ? nQVPAL100::kStatusMemoryFull : kStatusUnknownTerminal);
  if (!qualified(identifier.view(), wide.view(), result)) return raise(status, nQVPAL100::kStatusMemoryFull);
  qualifiedName = std::move(result);
  if (qualifiedName.failed()) raise(status, nQVPAL100::kStatusMemoryFull);
}

void tTerminalUtilities::splitTerminalName(const nQVPAL100::tWString& name, const nQVORB100::tGUID& defaultDevice,
                                           nQVORB100::tGUID& device, nQVPAL100::tString& terminal,
                                           nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const tTerminalNameParts parts = splitTerminalNameParts(name.view());
  nQVORB100::tGUID found;
  // The default device is never null here, so a false return means that the error is already in
  // the status.
  if (!deviceOfName(parts, &defaultDevice, found, status)) return;
  nQVPAL100::tString text;
  // A name such as "/Dev1" has an empty terminal part, which converts to empty text and is no
  // error.
  if (!narrow(parts.terminal, text)) return raise(status, text.failed() ? nQVPAL100::kStatusMemoryFull : kStatusUnknownTerminal);
  device = found;
  terminal = std::move(text);
}

bool tTerminalUtilities::locate(const tTerminalNameParts& parts, const nQVORB100::tGUID* device, tLocated& where,
                                nQVMDBG100::tStatus2& status) {
  // Errors are gathered apart from the caller's status, since a missing device or topography must
  // not reach it.
  nQVMDBG100::tStatus2 local;
  where.onDevice = deviceOfName(parts, device, where.device, local);
  // Each step needs the one before it, so the terminal stays 0 when the device, its topography or
  // the name is not found.
  if (where.onDevice) where.topography = topographies_->forDevice(where.device, local);
  if (where.topography) where.terminal = where.topography->findTerminal(parts.terminal);
  const i32 code = local.getCode();
  // Only a negative code other than these two is passed on; any other code is dropped with the
  // local status.
  if (code < 0 && code != nQVMHWCF100::kStatusNoSuchDevice && code != kStatusNoTopography) {
    status.merge(local);
    return false;
  }
  return true;
}

void tTerminalUtilities::resolve(const nQVPAL100::tWString& name, const nQVORB100::tGUID* device,
                                 nQVTVXS100::tCaseInsensitiveBasicString& out, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (name.failed()) return QV_RAISE(status, nQVPAL100::kStatusMemoryFull, kComponent, nullptr);
  const tTerminalNameParts parts = splitTerminalNameParts(name.view());
  tLocated where;
  if (!locate(parts, device, where, status)) return;
  nQVTVXS100::tCaseInsensitiveBasicString result;
  bool built = true;
  // A name that no topography knows is handed back as it came, device part included.
  if (where.terminal == 0) {
    built = result.assign(name.view());
  } else {
    // An alias is replaced by the terminal's canonical name here; the view points into the
    // topography's own text.
    const std::string_view canonical = where.topography->canonicalName(where.terminal);
    nQVPAL100::tWString wide;
    built = widen(canonical, wide);
    // The device part is kept only if the name had one and it is not the caller's device.
    // "/Dev1/PFI0" gives "PFI0" when `device` is Dev1, but "/Dev1/PFI0" when `device` is null or
    // another device. A bare name stays bare.
    if (built && parts.qualified && !(device && *device == where.device))
      built = qualified(parts.device, wide.view(), result);
    else if (built)
      result = std::move(wide);
  }
  if (!built || result.failed()) return raise(status, nQVPAL100::kStatusMemoryFull);
  out = std::move(result);
}

u32 tTerminalUtilities::isSameTerminal(const nQVPAL100::tWString& a, const nQVPAL100::tWString& b,
                                       const nQVORB100::tGUID* device, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  tLocated first, second;
  // An error in either lookup answers 0, so a caller must check the status to tell it from two
  // different terminals.
  if (!locate(splitTerminalNameParts(a.view()), device, first, status) ||
      !locate(splitTerminalNameParts(b.view()), device, second, status))
    return 0;
  // Ids count within one topography, so equal ids mean the same terminal only on the same device.
  // An alias and its canonical name share an id and compare equal.
  if (first.terminal != 0 && second.terminal != 0)
    return first.device == second.device && first.terminal == second.terminal ? 1 : 0;
  nQVTVXS100::tCaseInsensitiveBasicString resolvedA, resolvedB;
  // If the first call fails, the second returns at once and the answer is 0.
  resolve(a, device, resolvedA, status);
  resolve(b, device, resolvedB, status);
  return status.isNotFatal() && resolvedA == resolvedB ? 1 : 0;
}
}  // namespace nQVMRU220
