/*
 * Parses the environment list into one structure on the first call; later callers share it by
 * const reference, so changing the variable after that has no effect.
 */
#include "emulator/injectedFaults.h"

#include <cstdlib>
#include <string>

namespace nTarnEmu {
namespace {
tInjectedFaults read() {
  tInjectedFaults f;
  const char* list = std::getenv("TARNEMU_FAULTS");
  if (!list) return f;
  const std::string text = list;
  for (std::size_t begin = 0; begin <= text.size();) {
    std::size_t end = text.find(',', begin);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(begin, end - begin);
    begin = end + 1;
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = item.substr(0, equals);
    const char* value = item.c_str() + equals + 1;
    char* rest = nullptr;
    const f64 v = std::strtod(value, &rest);
    // Drops a value without a number or with text after it: "ao-code=5x" stops at the x and leaves
    // aoCode at 0. Where a name is repeated, the last value that parses wins.
    if (rest == value || *rest) continue;
    if (name == "ai-gain") f.aiGain = v;
    else if (name == "ao-code") f.aoCode = static_cast<i32>(v);
    else if (name == "divisor-drop") f.divisorDrop = v != 0.0;
    else if (name == "trigger-source") f.triggerSource = v != 0.0;
    else if (name == "module-gain") f.moduleGain = v;
    else if (name == "calibration-reading") f.calibrationReading = v;
  }
  return f;
}
}  // namespace

const tInjectedFaults& injectedFaults() {
  static const tInjectedFaults faults = read();
  return faults;
}
}  // namespace nTarnEmu
