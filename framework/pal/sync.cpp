/*
 * Builds recursive mutexes in platform memory behind the iSync interface, counts the ones open,
 * and can make a chosen open fail once.
 */
#include "framework/pal/sync.h"

#include <atomic>
#include <mutex>

#include "framework/pal/memory.h"

namespace nQVPAL100 {
namespace {
std::atomic<u32> gOpens{0};
std::atomic<u32> gFailAt{0};
std::atomic<i32> gFailCode{0};
std::atomic<u32> gOpenNow{0};

class tMutexSync : public iSync {
 public:
  void acquire(i32*) override { m_.lock(); }
  void release(i32*) override { m_.unlock(); }

 private:
  std::recursive_mutex m_;
};
}  // namespace

iSync* syncOpen(const iSync::tParam&, i32* status) {
  if (status && *status < 0) return nullptr;
  // Failed attempts count too, but a call that arrives under an error does not.
  const u32 n = gOpens.fetch_add(1) + 1;
  if (gFailAt.load() != 0 && n == gFailAt.load()) {
    // The fault switches itself off, so later opens work again.
    gFailAt.store(0);
    if (status) storeCode(*status, gFailCode.load());
    return nullptr;
  }
  void* mem = memAllocate(sizeof(tMutexSync), status);
  if (!mem) return nullptr;
  gOpenNow.fetch_add(1);
  return new (mem) tMutexSync();
}

void syncClose(iSync* sync, i32*) {
  if (!sync) return;
  sync->~iSync();
  memFree(sync);
  gOpenNow.fetch_sub(1);
}

void syncFailAfter(u32 n, i32 code) {
  gFailCode.store(code);
  // After 4 opens, n = 2 stores 6, and the second open from now fails.
  gFailAt.store(n == 0 ? 0 : gOpens.load() + n);
}

u32 syncOpenCount() { return gOpenNow.load(); }
}  // namespace nQVPAL100
