#pragma once
// System information of the platform: the absolute time.
#include "framework/pal/tSSTimeAbsolute.h"

namespace nQVPAL100 {
class QV_FRAMEWORK_API tPALSysInfo {
 public:
  // The current clock's wall-clock time (64.64 seconds since 1904); zero under an error.
  static tSSTimeAbsolute getTime(i32* status);
};
}  // namespace nQVPAL100
