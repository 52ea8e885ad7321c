/*
 * Records package events and formatted log messages in one process-wide store and hands out copies
 * of them.
 */
#include "framework/pal/eventLog.h"

#include "framework/pal/captureLog.h"

namespace {
using nQVPAL100::orEmpty;
// Never destroyed, so that what runs at exit can still log.
nQVPAL100::tCaptureLogs<tPackageEvent, tLoggedEvent>& logs() {
  static auto* l = new nQVPAL100::tCaptureLogs<tPackageEvent, tLoggedEvent>;
  return *l;
}
}  // namespace

void pkgModulePackageEventLog(u32 phase, const char* module, const char* buildID, const char* entryName,
                              const void* entryAddress) {
  // orEmpty is needed because a std::string must not be built from a null pointer.
  logs().push(tPackageEvent{phase, orEmpty(module), orEmpty(buildID), orEmpty(entryName), entryAddress});
}

void _palLogEvent(const char* component, const char* location, i32 kind, const char* category, const char* format,
                  ...) {
  va_list ap;
  va_start(ap, format);
  // Formatted before push takes the lock, and stored as text, so the arguments need not outlive
  // the call.
  std::string message = nQVPAL100::formatMessage(format, ap);
  va_end(ap);
  logs().push(tLoggedEvent{orEmpty(component), orEmpty(location), kind, orEmpty(category), std::move(message)});
}

namespace nQVPAL100 {
std::vector<tPackageEvent> packageEvents() { return logs().snapshot<tPackageEvent>(); }
std::vector<tLoggedEvent> loggedEvents() { return logs().snapshot<tLoggedEvent>(); }
void clearEventLogs() { logs().clear(); }
}  // namespace nQVPAL100
