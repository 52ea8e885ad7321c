#pragma once
// The demo's main road: its steps in order, each with the function that runs it.
#include <span>
#include <string>

#include "tools/travex/tDemoContext.h"

namespace nTravex {
struct tDemoStep {
  const char* name;
  // Null while the step is not built yet; otherwise true on success, with the line's text.
  bool (*run)(tDemoContext& ctx, std::string& text);
};

std::span<const tDemoStep> demoSteps();
}  // namespace nTravex
