/*
 * Loads the runtime library once and calls its version functions through symbols looked up at each
 * call. A failed load leaves a message made of the loader's error and the last event logged during
 * the attempt.
 */
#include "framework/host/tLibrary.h"

#include <vector>

#include "framework/host/installLocations.h"
#include "framework/pal/eventLog.h"

namespace nQVMHST100 {
namespace {
using tVersionFn = tSSVersion (*)(i32&);
using tCompareFn = void (*)(const tSSVersion&, const tSSVersion&, i32&, const char*);
// These are mangled C++ names, which encode the parameter types: a changed signature has another
// name, so the names and the function pointer types above must change together.
constexpr const char* kGetCurrentVersion = "_ZN9nQVTNR10017getCurrentVersionERi";
constexpr const char* kGetOldestCompatibleVersion = "_ZN9nQVTNR10026getOldestCompatibleVersionERi";
constexpr const char* kCompareVersion = "_ZN9nQVTNR10014compareVersionERK10tSSVersionS2_RiPKc";
}  // namespace

bool tLibrary::load() {
  if (module_) return true;
  path_ = runtimeLibraryPath();
  const char* err = nullptr;
  // Counting the events before the load keeps an older event from being taken for the cause of
  // this failure.
  const std::size_t logged = nQVPAL100::loggedEvents().size();
  module_ = nQVOS::loadLibrary(path_.c_str(), &err);
  if (!module_) {
    error_ = err ? err : "load failed";
    // What the library logged about it, with its status.
    const std::vector<tLoggedEvent> events = nQVPAL100::loggedEvents();
    if (events.size() > logged) {
      std::string message = events.back().message;
      while (!message.empty() && message.back() == '\n') message.pop_back();
      error_ += ": " + message;
    }
  }
  return module_ != nullptr;
}

void tLibrary::unload() {
  if (module_) nQVOS::freeLibrary(module_);
  // A null module makes a second unload, such as the destructor's, do nothing, and lets load run
  // again.
  module_ = nullptr;
}

tSSVersion tLibrary::currentVersion() const {
  i32 status = 0;
  auto f = symbol<tVersionFn>(kGetCurrentVersion);
  // The status is dropped; a missing export shows only as a default version.
  return f ? f(status) : tSSVersion();
}

tSSVersion tLibrary::oldestCompatibleVersion() const {
  i32 status = 0;
  auto f = symbol<tVersionFn>(kGetOldestCompatibleVersion);
  return f ? f(status) : tSSVersion();
}

i32 tLibrary::compareVersion(u32 newest, u32 oldest, const char* component) const {
  i32 status = 0;
  auto f = symbol<tCompareFn>(kCompareVersion);
  // Without the export nothing is compared, and this fixed status is the result.
  if (!f) return -50256;
  f(tSSVersion(newest), tSSVersion(oldest), status, component);
  return status;
}
}  // namespace nQVMHST100
