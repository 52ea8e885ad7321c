#pragma once
// The platform's one clock. Every timer, sleep and absolute time of the platform reads the current
// clock: the real one by default, or a virtual one that tests install and advance without sleeping.
//
//   nQVPAL100::tVirtualClock clock;             // time 0, resolution 1 ns
//   nQVPAL100::tScopedClock use(clock);         // current clock until the end of the scope
//   clock.advance(5'000'000);                   // 5 ms pass at once
//   ... code that sleeps: the sleep advances the virtual time instead of blocking
//   clock.sleptNanoseconds();                   // how long the code under test slept
#include <condition_variable>
#include <mutex>

#include "framework/pal/tSSTimeAbsolute.h"
#include "framework/pal/tTypes.h"

namespace nQVPAL100 {
class QV_FRAMEWORK_API iClock {
 public:
  virtual ~iClock() = default;
  // Monotonic time in nanoseconds from an arbitrary origin; a multiple of the resolution.
  virtual u64 nowNanoseconds() = 0;
  // Step of the monotonic time in nanoseconds (at least 1).
  virtual u64 resolutionNanoseconds() = 0;
  // Wall-clock time as 64.64 seconds since 1904.
  virtual tSSTimeAbsolute absoluteTime() = 0;
  // Blocks the calling thread for `ns` nanoseconds.
  virtual void sleepNanoseconds(u64 ns) = 0;
  // Whether the calling thread may sleep now.
  virtual bool canSleepNow() = 0;
};

// The clock the platform reads now, and the real one.
QV_FRAMEWORK_API iClock& currentClock();
QV_FRAMEWORK_API iClock& realClock();
// Makes `clock` the current clock (null: the real clock). Returns the previous one.
QV_FRAMEWORK_API iClock* setCurrentClock(iClock* clock);

// Installs a clock for the length of a scope and restores the previous one.
class tScopedClock {
 public:
  explicit tScopedClock(iClock& clock) : previous_(setCurrentClock(&clock)) {}
  ~tScopedClock() { setCurrentClock(previous_); }
  tScopedClock(const tScopedClock&) = delete;
  tScopedClock& operator=(const tScopedClock&) = delete;

 private:
  iClock* previous_;
};

// Time that moves only when told. A sleep advances the time by its length and returns at once;
// with automatic advance switched off, a sleeping thread waits until another thread advances the
// time to the end of its sleep. Thread-safe.
class QV_FRAMEWORK_API tVirtualClock : public iClock {
 public:
  // 2024-01-01 00:00:00 UTC in seconds since 1904: the absolute time at virtual time 0.
  static constexpr u64 kDefaultOriginSeconds = 1704067200 + kSecondsFrom1904To1970;

  explicit tVirtualClock(u64 startNanoseconds = 0);

  u64 nowNanoseconds() override;
  u64 resolutionNanoseconds() override;
  tSSTimeAbsolute absoluteTime() override;
  void sleepNanoseconds(u64 ns) override;
  bool canSleepNow() override;

  void advance(u64 ns);
  // Sets the time; it may go back, as a faulty counter can.
  void setNow(u64 ns);
  // Readings are rounded down to a multiple of `ns` (at least 1).
  void setResolution(u64 ns);
  // Absolute time at virtual time 0.
  void setOrigin(const tSSTimeAbsolute& origin);
  void setCanSleep(bool canSleep);
  void setAutoAdvance(bool autoAdvance);

  u64 sleepCount();
  u64 sleptNanoseconds();
  // The unrounded virtual time.
  u64 exactNanoseconds();

 private:
  std::mutex lock_;
  std::condition_variable advanced_;
  u64 now_;
  u64 resolution_ = 1;
  tSSTimeAbsolute origin_{0, kDefaultOriginSeconds};
  bool canSleep_ = true;
  bool autoAdvance_ = true;
  u64 sleeps_ = 0;
  u64 slept_ = 0;
};
}  // namespace nQVPAL100
