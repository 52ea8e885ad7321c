#pragma once
// The library's ordered start-up and its exact reverse teardown.
#include "framework/os/tCriticalSection.h"
#include "framework/pal/tBasicString.h"

namespace nQVTNR100 {
struct tStartupStep {
  const char* name;
  void (*start)();
  void (*teardown)();  // may be null
};

extern const tStartupStep kStartupTable[];
extern const u32 kStartupStepCount;

// Runs every step in order; teardown runs the steps that ran, in reverse. Both are idempotent.
void runStartup();
void runTeardown();
u32 startupStepsRun();

// Objects the table builds (the configuration store loader's lock is declared with the loader).
const nQVPAL100::tWString& digitsString();
}  // namespace nQVTNR100
