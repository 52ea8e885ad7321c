/*
 * Creates and deletes critical sections, reports both to an observer, and can make one chosen
 * creation fail.
 */
#include "framework/os/tCriticalSection.h"

#include <atomic>

namespace nQVOS {
namespace {
std::atomic<tCriticalSectionObserver> gObserver{nullptr};
std::atomic<void*> gContext{nullptr};
std::atomic<u32> gFailIn{0};
}  // namespace

bool tCriticalSection::initialize() {
  // `left` keeps the value from before the exchange: starting from 3, two calls succeed and the
  // third sees 1 and fails.
  u32 left = gFailIn.load();
  while (left != 0 && !gFailIn.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 1) return false;
  initialized_ = true;
  if (auto o = gObserver.load()) o(this, true, gContext.load());
  return true;
}

void tCriticalSection::destroy() {
  initialized_ = false;
  if (auto o = gObserver.load()) o(this, false, gContext.load());
}

void failCriticalSectionAfter(u32 n) { gFailIn.store(n); }

void setCriticalSectionObserver(tCriticalSectionObserver observer, void* context) {
  // Context first: whoever sees the new observer also sees its context.
  gContext.store(context);
  gObserver.store(observer);
}
}  // namespace nQVOS
