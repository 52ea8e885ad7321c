#pragma once
// How the host prints a calibration: its progress on a terminal, and what a board stores of one.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "framework/host/tCalibrationCheck.h"
#include "framework/host/tCalibrationClient.h"
#include "tools/travex/timeText.h"

namespace nTravex {
// The progress of a calibration on standard error when that is a terminal ("WHAT: N caldac writes",
// rewritten in place, ", done" at the end); nothing otherwise.
inline std::function<void(std::size_t, bool)> terminalProgress(const char* what) {
  const bool terminal = isatty(fileno(stderr));
  return [terminal, what](std::size_t writes, bool done) {
    if (terminal) std::fprintf(stderr, done ? "\r%s: %zu caldac writes, done\n" : "\r%s: %zu caldac writes", what, writes);
  };
}

// "2026-12-28 12:16:56 UTC at 25.0 C" (or "... (no temperature sensor)"); "no time stored" when it
// cannot be read, with the status.
inline std::string storedText(nQVMHST100::tCalibrationClient& client, bool external, nQVMDBG100::tStatus2& status) {
  const nQVMHST100::tStoredCalibration stored = client.stored(external, status);
  if (status.isFatal() && stored.seconds == 0) return "no time stored";
  return utcText(stored.seconds) + (stored.hasTemperature
                                        ? " at " + nQVMHST100::tCalibrationCheck::fixed(stored.celsius, 1) + " C"
                                        : std::string(" (no temperature sensor)"));
}
}  // namespace nTravex
