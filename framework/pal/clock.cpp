/*
 * Supplies the time behind currentClock: the system's clocks by default, or the clock that
 * setCurrentClock installed. The real clock takes its steady time from CLOCK_MONOTONIC and its
 * calendar time from CLOCK_REALTIME. The virtual clock keeps a nanosecond count under one mutex;
 * moving that count or setting automatic advance wakes the threads blocked in its sleep, which
 * then check whether they are done.
 */
#include "framework/pal/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace nQVPAL100 {
namespace {
constexpr u64 kNanosecondsPerSecond = 1000000000;

// 64.64 seconds from a count of seconds and nanoseconds.
tSSTimeAbsolute fromSeconds(u64 seconds, u64 nanoseconds) {
  tSSTimeAbsolute t = fromNanoseconds(nanoseconds);
  // Whole seconds go straight into the high half, so only the part below a second is converted.
  t.high += seconds;
  return t;
}

class tRealClock : public iClock {
 public:
  u64 nowNanoseconds() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<u64>(ts.tv_sec) * kNanosecondsPerSecond + static_cast<u64>(ts.tv_nsec);
  }
  u64 resolutionNanoseconds() override {
    timespec ts{};
    if (clock_getres(CLOCK_MONOTONIC, &ts) != 0) return 1;
    const u64 ns = static_cast<u64>(ts.tv_sec) * kNanosecondsPerSecond + static_cast<u64>(ts.tv_nsec);
    return ns == 0 ? 1 : ns;
  }
  tSSTimeAbsolute absoluteTime() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return fromSeconds(static_cast<u64>(ts.tv_sec) + kSecondsFrom1904To1970, static_cast<u64>(ts.tv_nsec));
  }
  void sleepNanoseconds(u64 ns) override {
    timespec left{static_cast<time_t>(ns / kNanosecondsPerSecond), static_cast<long>(ns % kNanosecondsPerSecond)};
    // A signal handler can cut the sleep short; nanosleep then leaves the rest in `left`, and the
    // loop sleeps on for that. Other errors end the loop.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }
  bool canSleepNow() override { return true; }
};

std::atomic<iClock*> gCurrent{nullptr};
}  // namespace

iClock& realClock() {
  static iClock* real = new tRealClock;  // never destroyed: timers may run during exit
  return *real;
}

iClock& currentClock() {
  iClock* c = gCurrent.load(std::memory_order_acquire);
  return c ? *c : realClock();
}

iClock* setCurrentClock(iClock* clock) {
  iClock* previous = gCurrent.exchange(clock, std::memory_order_acq_rel);
  // Not null even when no clock was installed, so tScopedClock can hand the result back as it is.
  return previous ? previous : &realClock();
}

tVirtualClock::tVirtualClock(u64 startNanoseconds) : now_(startNanoseconds) {}

u64 tVirtualClock::nowNanoseconds() {
  std::lock_guard<std::mutex> g(lock_);
  // With a resolution of 100, 1234 reads as 1200. setResolution turns 0 into 1, so the remainder
  // is always defined.
  return now_ - now_ % resolution_;
}

u64 tVirtualClock::resolutionNanoseconds() {
  std::lock_guard<std::mutex> g(lock_);
  return resolution_;
}

tSSTimeAbsolute tVirtualClock::absoluteTime() {
  std::lock_guard<std::mutex> g(lock_);
  // Uses the exact count, so a coarse resolution does not show in absolute time.
  return origin_ + fromNanoseconds(now_);
}

void tVirtualClock::sleepNanoseconds(u64 ns) {
  std::unique_lock<std::mutex> g(lock_);
  ++sleeps_;
  slept_ += ns;
  if (autoAdvance_) {
    now_ += ns;
    advanced_.notify_all();
    return;
  }
  const u64 end = now_ + ns;
  // The wait releases the lock, so advance and setNow can get in. Switching automatic advance on
  // also ends it, without moving the time to `end`.
  advanced_.wait(g, [&] { return now_ >= end || autoAdvance_; });
}

bool tVirtualClock::canSleepNow() {
  std::lock_guard<std::mutex> g(lock_);
  return canSleep_;
}

void tVirtualClock::advance(u64 ns) {
  std::lock_guard<std::mutex> g(lock_);
  now_ += ns;
  advanced_.notify_all();
}

void tVirtualClock::setNow(u64 ns) {
  std::lock_guard<std::mutex> g(lock_);
  now_ = ns;
  advanced_.notify_all();
}

void tVirtualClock::setResolution(u64 ns) {
  std::lock_guard<std::mutex> g(lock_);
  resolution_ = ns == 0 ? 1 : ns;
}

void tVirtualClock::setOrigin(const tSSTimeAbsolute& origin) {
  std::lock_guard<std::mutex> g(lock_);
  origin_ = origin;
}

// Changes only what canSleepNow answers; sleepNanoseconds does not look at it.
void tVirtualClock::setCanSleep(bool canSleep) {
  std::lock_guard<std::mutex> g(lock_);
  canSleep_ = canSleep;
}

void tVirtualClock::setAutoAdvance(bool autoAdvance) {
  std::lock_guard<std::mutex> g(lock_);
  autoAdvance_ = autoAdvance;
  advanced_.notify_all();
}

u64 tVirtualClock::sleepCount() {
  std::lock_guard<std::mutex> g(lock_);
  return sleeps_;
}

u64 tVirtualClock::sleptNanoseconds() {
  std::lock_guard<std::mutex> g(lock_);
  return slept_;
}

u64 tVirtualClock::exactNanoseconds() {
  std::lock_guard<std::mutex> g(lock_);
  return now_;
}
}  // namespace nQVPAL100
