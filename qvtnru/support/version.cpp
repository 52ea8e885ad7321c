/*
 * Reports this library's version range and tests a caller's desired range against it. The test
 * compares packed numbers, merges a failure into the caller's status and, if the debug layer's
 * check lets it, traces both ranges as text.
 */
#include "qvtnru/support/version.h"

#include "framework/dbg/trace.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
namespace {
constexpr const char* kVersionSource = "objects/codegen/qvtnr/version";
constexpr i32 kLineWithComponent = 119;
constexpr i32 kLineWithoutComponent = 107;
constexpr i32 kTraceKind = 105;
}  // namespace

// The status argument is left untouched.
tSSVersion getCurrentVersion(i32&) { return tSSVersion(kCurrentVersion); }
tSSVersion getOldestCompatibleVersion(i32&) { return tSSVersion(kOldestCompatibleVersion); }

void compareVersion(const tSSVersion& newest, const tSSVersion& oldest, i32& status, const char* component) {
  // An earlier error passes through unchanged and nothing is traced for it.
  if (status < 0) return;
  const u32 n = newest.getPacked();
  const u32 o = oldest.getPacked();
  i32 code = 0;
  // The first match decides: a reversed range is reported before either end is compared with the
  // installed range. Otherwise the ranges need only overlap, so oldest 0x13000000 with newest
  // 0x14000000 passes, although newest is above the current 0x1300C000, while oldest 0x14000000
  // gives -50252.
  if (n < o)
    code = -50000;
  else if (n < kOldestCompatibleVersion)
    code = -50253;
  else if (o > kCurrentVersion)
    code = -50252;
  nQVPAL100::mergeCode(status, code);
  if (status >= 0) return;

  // Named locals keep the text alive for the c_str() pointers passed to trace below.
  const nQVPAL100::tString newestText = newest.toString();
  const nQVPAL100::tString oldestText = oldest.toString();
  const nQVPAL100::tString currentText = tSSVersion(kCurrentVersion).toString();
  const nQVPAL100::tString compatibleText = tSSVersion(kOldestCompatibleVersion).toString();
  // A null component is allowed: it selects the other reported position and, below, the message
  // without a %s for the name.
  const i32 line = component ? kLineWithComponent : kLineWithoutComponent;
  const char* check = "CHECK(palStatusIsNonfatal(status))";
  if (!nQVMDBG100::evalCheck("warning", kComponentName, check, kVersionSource, line, 0)) return;
  nQVMDBG100::notificationAction("warning", kComponentName, check, kVersionSource, line, 0);
  nQVMDBG100::continuationAction("warning", kComponentName, check, kVersionSource, line, 0);
  if (component) {
    nQVMDBG100::trace(kComponentName, kVersionSource, line, 0, kTraceKind,
                      "version check failed with status = %d. Component '%s' desires the range %s - %s however the "
                      "installed range is %s - %s",
                      static_cast<int>(status), component, oldestText.c_str(), newestText.c_str(),
                      compatibleText.c_str(), currentText.c_str());
  } else {
    nQVMDBG100::trace(kComponentName, kVersionSource, line, 0, kTraceKind,
                      "version check failed with status = %d. The calling component desires the range %s - %s "
                      "however the installed range is %s - %s",
                      static_cast<int>(status), oldestText.c_str(), newestText.c_str(), compatibleText.c_str(),
                      currentText.c_str());
  }
}
}  // namespace nQVTNR100
