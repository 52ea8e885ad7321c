/*
 * Implements events that threads wait on and that the kernel side signals by number. syncOpen
 * creates an event and enters it in a map under its handle, kernelSignalEvent finds it there, and
 * syncClose takes it out before destroying it. Each event guards its flag with its own lock; the
 * map has a separate one, which is taken first when both are needed.
 */
#include "framework/pal/event.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "framework/pal/clock.h"
#include "framework/pal/memory.h"

namespace nQVPAL100 {
namespace {
constexpr u64 kNanosecondsPerMillisecond = 1000000;

class tEvent;
std::mutex gHandlesLock;
std::map<u64, tEvent*>& handles() {
  static auto* h = new std::map<u64, tEvent*>();  // never destroyed: events may close during exit
  return *h;
}
u64 gNextHandle = 0x4000;
std::atomic<bool> gZeroHandles{false};
std::atomic<u32> gOpen{0};

class tEvent final : public iEvent {
 public:
  ~tEvent() override = default;

  bool wait(u32 timeoutMilliseconds, i32* status) override {
    if (status && *status < 0) return false;
    std::unique_lock<std::mutex> g(lock_);
    if (take()) return true;
    if (timeoutMilliseconds == 0) return false;
    if (timeoutMilliseconds == kWaitForever) {
      signalled_cv_.wait(g, [&] { return signalled_; });
      return take();
    }
    iClock& clock = currentClock();
    const u64 timeout = static_cast<u64>(timeoutMilliseconds) * kNanosecondsPerMillisecond;
    if (&clock == &realClock()) {
      signalled_cv_.wait_for(g, std::chrono::nanoseconds(timeout), [&] { return signalled_; });
      return take();
    }
    // A virtual clock: let its time pass in slices, looking for the signal between them.
    const u64 deadline = clock.nowNanoseconds() + timeout;
    // A timeout of 5000 ms gives slices of 5 ms; 200 ms would give 0.2 ms and is raised to 1 ms.
    const u64 slice = timeout / 1000 > kNanosecondsPerMillisecond ? timeout / 1000 : kNanosecondsPerMillisecond;
    for (;;) {
      const u64 now = clock.nowNanoseconds();
      if (now >= deadline) return take();
      // signal needs this lock, so holding it through the sleep would keep the signal out until
      // the slice ended.
      g.unlock();
      clock.sleepNanoseconds(deadline - now < slice ? deadline - now : slice);
      g.lock();
      if (take()) return true;
    }
  }

  void signal(i32* status) override {
    if (status && *status < 0) return;
    std::lock_guard<std::mutex> g(lock_);
    signalled_ = true;
    signalled_cv_.notify_all();
  }

  const u64* exportHandle(u64* scratch, u32, i32* status) override {
    if (status && *status < 0) return nullptr;
    if (scratch) *scratch = exported_;
    return &exported_;
  }

  u64 handle_ = 0;    // the handle the kernel side knows
  u64 exported_ = 0;  // what exportHandle answers (0 under the fault switch)

 private:
  // The caller holds lock_, so reading and clearing the flag is one step. Two signals before a
  // wait thus release one wait, and of several woken threads the first to get the lock takes the
  // signal.
  bool take() {
    const bool was = signalled_;
    signalled_ = false;
    return was;
  }
  std::mutex lock_;
  std::condition_variable signalled_cv_;
  bool signalled_ = false;
};
}  // namespace

iEvent* syncOpen(const tEventParam& param, i32* status) {
  if (status && *status < 0) return nullptr;
  if (param.kind != 2) {
    if (status) storeCode(*status, kStatusBadEventParam);
    return nullptr;
  }
  void* mem = memAllocate(sizeof(tEvent), status);
  if (!mem) return nullptr;
  tEvent* e = new (mem) tEvent();
  {
    std::lock_guard<std::mutex> g(gHandlesLock);
    e->handle_ = gNextHandle;
    gNextHandle += 4;
    handles()[e->handle_] = e;
  }
  // The switch is read once, here, so an event keeps its exported value while open. The map entry
  // uses handle_ either way.
  e->exported_ = gZeroHandles.load() ? 0 : e->handle_;
  gOpen.fetch_add(1);
  return e;
}

// Closes even when status holds an error. No thread may still be waiting on the event, since its
// lock and condition variable are destroyed here.
void syncClose(iEvent* event, i32*) {
  if (!event) return;
  tEvent* e = static_cast<tEvent*>(event);
  {
    std::lock_guard<std::mutex> g(gHandlesLock);
    // Erasing waits for a kernelSignalEvent in progress, which holds the same lock while it
    // signals; later calls no longer find the event.
    handles().erase(e->handle_);
  }
  e->~tEvent();
  memFree(e);
  gOpen.fetch_sub(1);
}

bool kernelSignalEvent(u64 handle) {
  std::lock_guard<std::mutex> g(gHandlesLock);
  auto it = handles().find(handle);
  if (it == handles().end()) return false;
  it->second->signal(nullptr);
  return true;
}

void eventExportZeroHandles(bool on) { gZeroHandles.store(on); }
u32 eventOpenCount() { return gOpen.load(); }
}  // namespace nQVPAL100
