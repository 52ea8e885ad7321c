#pragma once
// The calling thread: giving up the rest of its time slice.
#include "framework/pal/tTypes.h"

namespace nQVPAL100 {
class QV_FRAMEWORK_API tThreadUtility {
 public:
  static void yield();
  // Yields since start, over all threads (for tests).
  static u64 getYieldCount();
};
}  // namespace nQVPAL100
