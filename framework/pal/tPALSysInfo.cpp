/*
 * Asks the current clock only when no error is held; a null status counts as none.
 */
#include "framework/pal/tPALSysInfo.h"

#include "framework/pal/clock.h"

namespace nQVPAL100 {
tSSTimeAbsolute tPALSysInfo::getTime(i32* status) {
  if (status && *status < 0) return {};
  return currentClock().absoluteTime();
}
}  // namespace nQVPAL100
