#pragma once
// Package events and the platform event log, captured in memory so tests and the host can read them.
#include <string>
#include <vector>

#include "framework/pal/tTypes.h"

struct tPackageEvent {
  u32 phase;
  std::string module;
  std::string buildID;
  std::string entryName;
  const void* entryAddress;
};

struct tLoggedEvent {
  std::string component;
  std::string location;
  i32 kind;
  std::string category;
  std::string message;  // formatted
};

QV_FRAMEWORK_API void pkgModulePackageEventLog(u32 phase, const char* module, const char* buildID,
                                               const char* entryName, const void* entryAddress);
QV_FRAMEWORK_API void _palLogEvent(const char* component, const char* location, i32 kind, const char* category,
                                   const char* format, ...) __attribute__((format(printf, 5, 6)));

namespace nQVPAL100 {
QV_FRAMEWORK_API std::vector<tPackageEvent> packageEvents();
QV_FRAMEWORK_API std::vector<tLoggedEvent> loggedEvents();
QV_FRAMEWORK_API void clearEventLogs();
}  // namespace nQVPAL100
