#pragma once
// An absolute time as the demo prints it.
#include <ctime>
#include <string>

#include "framework/pal/tSSTimeAbsolute.h"

namespace nTravex {
// Whole seconds since 1904 as "YYYY-MM-DD hh:mm:ss UTC".
inline std::string utcText(u64 secondsSince1904) {
  const std::time_t t = static_cast<std::time_t>(secondsSince1904 - nQVPAL100::kSecondsFrom1904To1970);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return text;
}
}  // namespace nTravex
