#pragma once
// A fixture that outlives one benchmark call (the loaded library, a board entered as Dev1 with its
// task), so that repetitions do not pay for the set-up. One is kept at a time: every road enters
// its board under the same device name, so two would meet in the device configuration and the
// resource registry. Building another kept fixture releases the one kept; a benchmark that needs
// the process without it (the library's load cycle, a road of its own) calls releaseKept() first.
#include <functional>

#include "framework/os/loader.h"

namespace nBench {
// The release of the fixture just built (kept() has released the one before).
void keepUntilReleased(std::function<void()> release);
void releaseKept();

// libqvtnru.so, loaded through the framework's loader for the holder's lifetime.
struct tLoadedLibrary {
  tLoadedLibrary() = default;
  tLoadedLibrary(const tLoadedLibrary&) = delete;
  tLoadedLibrary& operator=(const tLoadedLibrary&) = delete;
  ~tLoadedLibrary() { nQVOS::freeLibrary(module); }
  nQVOS::tModule* module = nQVOS::loadLibrary(QV_LIBRARY_PATH);
};

template <class T>
T& kept() {
  static T* fixture = nullptr;  // null whenever another fixture is kept
  if (!fixture) {
    releaseKept();
    fixture = new T;
    keepUntilReleased([] {
      delete fixture;
      fixture = nullptr;
    });
  }
  return *fixture;
}
}  // namespace nBench
