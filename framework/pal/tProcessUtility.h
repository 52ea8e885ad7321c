#pragma once
// The current process, as the platform names it.
#include "framework/pal/tTypes.h"

namespace nQVPAL100 {
class QV_FRAMEWORK_API tProcessUtility {
 public:
  static u64 getCurrentProcessId();
};
}  // namespace nQVPAL100
