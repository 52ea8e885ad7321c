#pragma once
// The library's start-up (class registrations, global names) for the lifetime of the object.
#include "qvtnru/module/startupTable.h"

namespace nTestSupport {
struct tStartedLibrary {
  tStartedLibrary() { nQVTNR100::runStartup(); }
  ~tStartedLibrary() { nQVTNR100::runTeardown(); }
  tStartedLibrary(const tStartedLibrary&) = delete;
  tStartedLibrary& operator=(const tStartedLibrary&) = delete;
};
}  // namespace nTestSupport
