#pragma once
// Check hooks and the trace of the status library, captured for tests.
#include <string>
#include <vector>

#include "framework/pal/tTypes.h"

namespace nQVMDBG100 {
struct tTraceLine {
  std::string component;
  std::string file;
  i32 line;
  i32 kind;
  std::string message;
};
struct tCheckReport {
  std::string level;
  std::string component;
  std::string checkText;
  std::string file;
  i32 line;
  u32 version;
};

// Failed-check hooks: evalCheck answers whether the check is reported; the actions follow it.
QV_FRAMEWORK_API bool evalCheck(const char* level, const char* component, const char* checkText, const char* file,
                                i32 line, u32 version);
QV_FRAMEWORK_API void notificationAction(const char* level, const char* component, const char* checkText,
                                         const char* file, i32 line, u32 version);
QV_FRAMEWORK_API void continuationAction(const char* level, const char* component, const char* checkText,
                                         const char* file, i32 line, u32 version);
QV_FRAMEWORK_API void trace(const char* component, const char* file, i32 line, u32 version, i32 kind, const char* format,
                            ...) __attribute__((format(printf, 6, 7)));

QV_FRAMEWORK_API std::vector<tTraceLine> traceLines();
QV_FRAMEWORK_API std::vector<tCheckReport> checkReports();
QV_FRAMEWORK_API void clearTrace();
QV_FRAMEWORK_API void setCheckEnabled(bool enabled);  // what evalCheck answers (default true)
}  // namespace nQVMDBG100
