#include "framework/pal/eventLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex gLock;
std::vector<tPackageEvent>& packages() {
  static auto* v = new std::vector<tPackageEvent>;
  return *v;
}
std::vector<tLoggedEvent>& logs() {
  static auto* v = new std::vector<tLoggedEvent>;
  return *v;
}
const char* orEmpty(const char* s) { return s ? s : ""; }
}  // namespace

void pkgModulePackageEventLog(u32 phase, const char* module, const char* buildID, const char* entryName,
                              const void* entryAddress) {
  std::lock_guard<std::mutex> g(gLock);
  packages().push_back({phase, orEmpty(module), orEmpty(buildID), orEmpty(entryName), entryAddress});
}

void _palLogEvent(const char* component, const char* location, i32 kind, const char* category, const char* format,
                  ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format ? format : "", ap);
  va_end(ap);
  std::lock_guard<std::mutex> g(gLock);
  logs().push_back({orEmpty(component), orEmpty(location), kind, orEmpty(category), buf});
}

namespace nQVPAL100 {
std::vector<tPackageEvent> packageEvents() {
  std::lock_guard<std::mutex> g(gLock);
  return packages();
}
std::vector<tLoggedEvent> loggedEvents() {
  std::lock_guard<std::mutex> g(gLock);
  return logs();
}
void clearEventLogs() {
  std::lock_guard<std::mutex> g(gLock);
  packages().clear();
  logs().clear();
}
}  // namespace nQVPAL100
