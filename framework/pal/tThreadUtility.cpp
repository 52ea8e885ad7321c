/*
 * Yields through sched_yield and counts each request in one process-wide counter, whose relaxed
 * order suffices because no other data depends on it.
 */
#include "framework/pal/tThreadUtility.h"

#include <sched.h>

#include <atomic>

namespace nQVPAL100 {
namespace {
std::atomic<u64> gYields{0};
}

void tThreadUtility::yield() {
  gYields.fetch_add(1, std::memory_order_relaxed);
  ::sched_yield();
}

u64 tThreadUtility::getYieldCount() { return gYields.load(std::memory_order_relaxed); }
}  // namespace nQVPAL100
