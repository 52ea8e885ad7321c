#pragma once
// Settle and timeout timing over the platform's timers (framework/pal/timers.h). Statuses are
// pointers to a plain code and may be null (a scratch code of 0 stands in).
#include "framework/pal/timers.h"

namespace nQVTNR100 {
inline constexpr i32 kStatusWrongState = -50006;
inline constexpr i32 kStatusCounterWentBack = 50202;
inline constexpr i32 kStatusUnknownTimeUnit = -50003;
// The unit of settle times and of arm's duration.
inline constexpr i32 kSettleTimeUnit = nQVPAL100::kTimeUnitMillisecond;

// value from unit `from` to unit `to` by the platform's conversion table (truncating towards a
// coarser unit); 0 under an error unless the units are equal, and 0 with -50003 for a unit outside
// the table.
u64 convertTimerUnits(u64 value, i32 from, i32 to, i32* status);

class tTimerStopwatch {
 public:
  // Stopped, unarmed, every count 0.
  tTimerStopwatch() = default;
  // Stopped and armed for `duration` in `unit` (one resolution step more; see arm).
  tTimerStopwatch(u64 duration, i32 unit, i32* status);

  // The timebase's counter times its resolution value, in `unit`.
  u64 readCounter(i32 unit, i32* status) const;
  // Begins a running period; -50006 when running already.
  void start(i32* status);
  // Ends the running period and adds it; -50006 when not running.
  void stop(i32* status);
  // Finished periods plus the running one, in `unit`.
  u64 getElapsed(i32 unit, i32* status) const;
  // Sets the deadline to `duration` (settle-time unit) plus one resolution step, and one more when
  // the resolution is coarser than that unit and the duration is a whole number of its steps.
  // Ignored while running.
  void arm(u64 duration);
  // Sleeps until the deadline; true once it is reached. False at once when not running, or when
  // the platform says the thread may not sleep now.
  bool waitUntilExpired();
  // The deadline has been reached (true under an error).
  bool hasExpired(i32* status) const;
  // Time to the deadline in the settle-time unit; 0 once passed or under an error.
  u64 getRemaining(i32* status) const;

  bool isRunning() const { return running_ != 0; }
  bool isArmed() const { return armed_ != 0; }
  u64 getDeadline() const { return deadline_; }
  i32 getDeadlineUnit() const { return deadlineUnit_; }
  u64 getAccumulated() const { return accumulated_; }

 private:
  void setDeadline(u64 ticks, bool extraStep, i32* status);
  nQVPAL100::tTimerTimebaseEfficient timebase_;
  u64 start_ = 0;
  u64 accumulated_ = 0;
  u32 running_ = 0;
  u64 deadline_ = 0;
  i32 deadlineUnit_ = 0;
  nQVPAL100::tTimerTimeWasterSleep sleeper_;
  u32 armed_ = 0;
};

// Waits `duration` (settle-time unit) with a stopwatch of its own; platform errors are dropped.
void waitSettleTime(u32 duration);
}  // namespace nQVTNR100
