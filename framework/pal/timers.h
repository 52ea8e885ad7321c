#pragma once
// The platform's timers over the current clock (framework/pal/clock.h): a counter with its
// resolution, a sleeper, and the factors between time units.
#include "framework/pal/tTypes.h"

namespace nQVPAL100 {
// Time units; a larger number is a coarser unit.
enum tTimerTimeUnit : i32 {
  kTimeUnitPicosecond = 0,
  kTimeUnitNanosecond = 1,
  kTimeUnitMicrosecond = 2,
  kTimeUnitMillisecond = 3,
  kTimeUnitSecond = 4,
  kTimeUnitMinute = 5,
  kTimeUnitHour = 6,
};
inline constexpr u32 kTimeUnitCount = 7;

struct QV_FRAMEWORK_API tTimerUtility {
  // conversionTable[from][to]: the whole factor between the two units (1 on the diagonal).
  static const u64 conversionTable[kTimeUnitCount][kTimeUnitCount];
};

// Statuses are pointers to a plain code and may be null. The timebase's readings never fail; the
// sleeper does nothing under an error.

// The clock's monotonic counter: counter value x resolution value counts time in the resolution
// unit. The resolution unit is the coarsest unit of which the clock's step is a whole multiple.
class QV_FRAMEWORK_API tTimerTimebaseEfficient {
 public:
  u64 getCounterValue(i32* status) const;
  u64 getResolutionValue(i32* status) const;
  tTimerTimeUnit getResolutionTimeUnit(i32* status) const;
};

// Sleeps on the calling thread through the current clock, in nanoseconds.
class QV_FRAMEWORK_API tTimerTimeWasterSleep {
 public:
  void sleep(u64 count, tTimerTimeUnit unit, i32* status) const;
  bool canSleepNow(i32* status) const;
  tTimerTimeUnit getResolutionTimeUnit(i32* status) const;
};
}  // namespace nQVPAL100
