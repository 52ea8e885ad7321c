/*
 * Wraps malloc and free with a running allocation count, on which the injected failures and the
 * observer rest. A request takes its number first, is shown to the observer, then either fails by
 * plan or goes to malloc.
 */
#include "framework/pal/memory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace nQVPAL100 {
namespace {
std::atomic<u64> gCount{0};
std::atomic<u64> gFailAt{0};
std::atomic<bool> gRepeat{false};
std::atomic<tAllocationObserver> gObserver{nullptr};
std::atomic<void*> gObserverContext{nullptr};
}  // namespace

void* memAllocate(std::size_t size, i32* status) {
  const u64 n = gCount.fetch_add(1, std::memory_order_relaxed) + 1;
  if (tAllocationObserver observer = gObserver.load(std::memory_order_acquire)) observer(n, gObserverContext.load());
  const u64 failAt = gFailAt.load(std::memory_order_relaxed);
  if (failAt != 0 && (n == failAt || (gRepeat.load(std::memory_order_relaxed) && n > failAt))) {
    if (status) storeCode(*status, kStatusMemoryFull);
    return nullptr;
  }
  // malloc(0) may answer null, which callers would read as out of memory, so one byte is asked
  // for.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p && status) storeCode(*status, kStatusMemoryFull);
  return p;
}

void memFree(void* p) { std::free(p); }

void memFailAfter(u64 n, bool repeat) {
  gRepeat.store(repeat);
  // The target is an absolute number: after 10 allocations, n = 1 gives 11, the next request's
  // number.
  gFailAt.store(n == 0 ? 0 : gCount.load() + n);
}

void memClearFault() {
  gFailAt.store(0);
  gRepeat.store(false);
}

u64 memAllocationCount() { return gCount.load(); }

void memObserveAllocations(tAllocationObserver observer, void* context) {
  // The context goes in first, so a thread that sees the new observer also sees its context.
  gObserverContext.store(context);
  gObserver.store(observer, std::memory_order_release);
}

void palHalt(const char* reason) {
  std::fprintf(stderr, "platform halt: %s\n", reason ? reason : "");
  std::abort();
}
}  // namespace nQVPAL100

void* _memNewUsingCRT(std::size_t size, u32, i32* status) { return nQVPAL100::memAllocate(size, status); }
void _memDeleteUsingCRT(void* p) { nQVPAL100::memFree(p); }
