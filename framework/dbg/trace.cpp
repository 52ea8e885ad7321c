#include "framework/dbg/trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace nQVMDBG100 {
namespace {
std::mutex gLock;
std::atomic<bool> gCheckEnabled{true};
std::vector<tTraceLine>& lines() {
  static auto* v = new std::vector<tTraceLine>;
  return *v;
}
std::vector<tCheckReport>& checks() {
  static auto* v = new std::vector<tCheckReport>;
  return *v;
}
const char* orEmpty(const char* s) { return s ? s : ""; }
}  // namespace

bool evalCheck(const char* level, const char* component, const char* checkText, const char* file, i32 line,
               u32 version) {
  if (!gCheckEnabled.load()) return false;
  std::lock_guard<std::mutex> g(gLock);
  checks().push_back({orEmpty(level), orEmpty(component), orEmpty(checkText), orEmpty(file), line, version});
  return true;
}

void notificationAction(const char*, const char*, const char*, const char*, i32, u32) {}
void continuationAction(const char*, const char*, const char*, const char*, i32, u32) {}

void trace(const char* component, const char* file, i32 line, u32, i32 kind, const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format ? format : "", ap);
  va_end(ap);
  std::lock_guard<std::mutex> g(gLock);
  lines().push_back({orEmpty(component), orEmpty(file), line, kind, buf});
}

std::vector<tTraceLine> traceLines() {
  std::lock_guard<std::mutex> g(gLock);
  return lines();
}
std::vector<tCheckReport> checkReports() {
  std::lock_guard<std::mutex> g(gLock);
  return checks();
}
void clearTrace() {
  std::lock_guard<std::mutex> g(gLock);
  lines().clear();
  checks().clear();
}
void setCheckEnabled(bool enabled) { gCheckEnabled.store(enabled); }
}  // namespace nQVMDBG100
