/*
 * Records failed checks and trace messages in one shared capture log, from which traceLines and
 * checkReports return snapshots. The atomic switch set by setCheckEnabled affects evalCheck alone;
 * trace records regardless of it.
 */
#include "framework/dbg/trace.h"

#include <atomic>

#include "framework/pal/captureLog.h"

namespace nQVMDBG100 {
namespace {
using nQVPAL100::orEmpty;
std::atomic<bool> gCheckEnabled{true};
// Never destroyed, so that what runs at exit can still trace.
nQVPAL100::tCaptureLogs<tTraceLine, tCheckReport>& logs() {
  static auto* l = new nQVPAL100::tCaptureLogs<tTraceLine, tCheckReport>;
  return *l;
}
}  // namespace

bool evalCheck(const char* level, const char* component, const char* checkText, const char* file, i32 line,
               u32 version) {
  // When switched off, the check is neither recorded nor reported to the caller.
  if (!gCheckEnabled.load()) return false;
  logs().push(tCheckReport{orEmpty(level), orEmpty(component), orEmpty(checkText), orEmpty(file), line, version});
  return true;
}

// Both actions are empty because evalCheck has already recorded the report.
void notificationAction(const char*, const char*, const char*, const char*, i32, u32) {}
void continuationAction(const char*, const char*, const char*, const char*, i32, u32) {}

void trace(const char* component, const char* file, i32 line, u32, i32 kind, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  // The message is formatted at once, since the arguments behind ap are valid only during this
  // call.
  std::string message = nQVPAL100::formatMessage(format, ap);
  va_end(ap);
  logs().push(tTraceLine{orEmpty(component), orEmpty(file), line, kind, std::move(message)});
}

std::vector<tTraceLine> traceLines() { return logs().snapshot<tTraceLine>(); }
std::vector<tCheckReport> checkReports() { return logs().snapshot<tCheckReport>(); }
void clearTrace() { logs().clear(); }
void setCheckEnabled(bool enabled) { gCheckEnabled.store(enabled); }
}  // namespace nQVMDBG100
