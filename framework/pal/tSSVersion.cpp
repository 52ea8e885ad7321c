/*
 * Unpacks the version word with shifts and masks and prints it: 0x1300C000 gives major 19, phase
 * index 3 and zeros elsewhere, so "19.0.0f0".
 */
#include "framework/pal/tSSVersion.h"

#include <cstdio>

nQVPAL100::tString tSSVersion::toString() const {
  static const char kPhase[] = {'d', 'a', 'b', 'f'};
  const u32 major = packed_ >> 24;
  const u32 minor = (packed_ >> 20) & 0xF;
  const u32 update = (packed_ >> 16) & 0xF;
  const u32 phase = (packed_ >> 14) & 0x3;
  const u32 build = packed_ & 0x3FFF;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%u.%u.%u%c%u", major, minor, update, kPhase[phase], build);
  return nQVPAL100::tString(buf);
}
