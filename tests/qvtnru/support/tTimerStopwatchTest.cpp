// The stopwatch and settle waits on the virtual clock: nothing here sleeps for real.
#include "qvtnru/support/tTimerStopwatch.h"

#include <gtest/gtest.h>

#include "framework/pal/clock.h"

using namespace nQVTNR100;
using namespace nQVPAL100;

namespace {
// Both count nanoseconds, the unit in which the tests move the virtual clock.
constexpr u64 kMs = 1000000, kS = 1000000000;

class Stopwatch : public testing::Test {
 protected:
  tVirtualClock clock{1000};
  // Declared after the clock it refers to, so it is destroyed first, while that clock still
  // exists.
  tScopedClock use{clock};
};
}  // namespace

TEST_F(Stopwatch, ConvertsUnits) {
  struct tCase {
    u64 value;
    i32 from, to, incoming;
    u64 expected;
    i32 outgoing;
  };
  // A negative incoming status yields 0 and is kept, while a positive one such as 200013 lets the
  // conversion run. An unknown unit yields 0 and puts -50003 in place of a warning. Equal units
  // are returned as they are before any of this, which is why 10 to 10 gives 5 with no error.
  const tCase cases[] = {
      {5, kTimeUnitMillisecond, kTimeUnitMillisecond, -50004, 5, -50004},  // equal units even under an error
      {5, kTimeUnitMillisecond, kTimeUnitNanosecond, 0, 5000000, 0},
      {1999, kTimeUnitNanosecond, kTimeUnitMicrosecond, 0, 1, 0},     // truncates
      {2, kTimeUnitHour, kTimeUnitSecond, 0, 7200, 0},
      {5, kTimeUnitSecond, kTimeUnitMillisecond, -50004, 0, -50004},
      {5, kTimeUnitSecond, kTimeUnitMillisecond, 200013, 5000, 200013},
      // A unit outside the table, as settings or the kernel companion may name it.
      {5, 10, kTimeUnitMillisecond, 0, 0, -50003},
      {5, kTimeUnitMillisecond, 7, 0, 0, -50003},
      {5, -1, kTimeUnitSecond, 200013, 0, -50003},
      {5, 10, 10, 0, 5, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " from " << c.from << " to " << c.to);
    i32 status = c.incoming;
    EXPECT_EQ(convertTimerUnits(c.value, c.from, c.to, &status), c.expected);
    EXPECT_EQ(status, c.outgoing);
  }
  // The status pointer is optional; a null one must not stop the conversion.
  EXPECT_EQ(convertTimerUnits(3, kTimeUnitSecond, kTimeUnitMillisecond, nullptr), 3000u);
}

TEST_F(Stopwatch, ArmAddsTheResolutionStep) {
  struct tCase {
    u64 resolutionNs, duration;
    u64 deadline;
    i32 unit;
  };
  // The deadline is counted in the unit that fits the resolution: a step of 1000 ns gives 50000 +
  // 1 microseconds, but 1500 ns is no whole number of microseconds, so 1 ms becomes 1000000 + 1500
  // ns. In units coarser than ms the duration is truncated first: 50 ms at 1 s is 0, plus 1 as a
  // whole number of steps, plus the usual 1, which makes 2. Likewise 4 s at a 2 s step gives 4 + 2
  // + 2 = 8.
  const tCase cases[] = {
      {1, 0, 1, kTimeUnitNanosecond},                 // one resolution step
      {1, 50, 50 * kMs + 1, kTimeUnitNanosecond},
      {1000, 50, 50001, kTimeUnitMicrosecond},
      {1500, 1, 1001500, kTimeUnitNanosecond},
      {kS, 50, 2, kTimeUnitSecond},                   // coarser than ms: a whole number of steps gets one more
      {kS, 3000, 5, kTimeUnitSecond},
      {2 * kS, 3000, 5, kTimeUnitSecond},             // 3 s is not a whole number of 2 s steps
      {2 * kS, 4000, 8, kTimeUnitSecond},
      {60 * kS, 1000, 2, kTimeUnitMinute},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.duration << " ms at a step of " << c.resolutionNs << " ns");
    // The resolution must be in place before the stopwatch is armed, because it decides both the
    // step and the unit of the deadline.
    clock.setResolution(c.resolutionNs);
    tTimerStopwatch w;
    w.arm(c.duration);
    EXPECT_TRUE(w.isArmed());
    EXPECT_EQ(w.getDeadline(), c.deadline);
    EXPECT_EQ(w.getDeadlineUnit(), c.unit);
  }
}

TEST_F(Stopwatch, ConstructorArmsInAnyUnit) {
  struct tCase {
    u64 resolutionNs, duration;
    i32 unit, incoming;
    u64 deadline;
    bool armed;
  };
  // At a 1 s step, 3 s given in seconds needs no conversion and gives 3 + 1 = 4, while 3000 ms
  // gives 3 + 1 + 1 = 5. Under an error the duration counts as 0, so only the added steps remain:
  // 1 in the first such row, 2 in the second.
  const tCase cases[] = {
      {1, 3, kTimeUnitSecond, 0, 3 * kS + 1, true},
      {kS, 3, kTimeUnitSecond, 0, 4, true},  // the same unit: no extra step
      {kS, 3000, kTimeUnitMillisecond, 0, 5, true},
      {1, 3, kTimeUnitSecond, -50004, 1, false},  // no ticks under an error
      {kS, 3000, kTimeUnitMillisecond, -50004, 2, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.duration << " in unit " << c.unit << " at " << c.resolutionNs << " ns");
    clock.setResolution(c.resolutionNs);
    i32 status = c.incoming;
    tTimerStopwatch w(c.duration, c.unit, &status);
    EXPECT_EQ(w.getDeadline(), c.deadline);
    EXPECT_EQ(w.isArmed(), c.armed);
    EXPECT_FALSE(w.isRunning());
    // The constructor passes an incoming error on unchanged and adds none of its own.
    EXPECT_EQ(status, c.incoming);
  }
}

TEST_F(Stopwatch, SettleWaitWaitsItsTimePlusTheStep) {
  struct tCase {
    u64 resolutionNs;
    u32 duration;
    u64 waited;
    u64 sleeps;
  };
  // The wait ends on a step of the counter: 3000 ms at 2 s has a deadline of 5 s, which a counter
  // moving by 2 s first passes at 6 s.
  const tCase cases[] = {
      {1, 50, 50 * kMs + 1, 1},
      {1000, 50, 50 * kMs + 1000, 1},
      {kS, 50, 2 * kS, 1},
      {2 * kS, 3000, 6 * kS, 2},  // the counter reads 4 s after the first sleep, so it sleeps once more
      {1, 0, 1, 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.duration << " ms at a step of " << c.resolutionNs << " ns");
    // A new clock for each row makes its reading the time waited and its sleep count that of this
    // one call.
    tVirtualClock fresh;
    tScopedClock inner(fresh);
    fresh.setResolution(c.resolutionNs);
    waitSettleTime(c.duration);
    EXPECT_EQ(fresh.exactNanoseconds(), c.waited);
    EXPECT_EQ(fresh.sleepCount(), c.sleeps);
  }
}

TEST_F(Stopwatch, WaitReturnsAtOnceWhenItCannotWait) {
  tTimerStopwatch never;
  never.arm(10);
  EXPECT_FALSE(never.waitUntilExpired());  // never started

  tTimerStopwatch w;
  w.arm(10);
  i32 status = 0;
  w.start(&status);
  clock.setCanSleep(false);
  EXPECT_FALSE(w.waitUntilExpired());
  EXPECT_EQ(clock.sleepCount(), 0u);
  clock.advance(20 * kMs);
  // Expiry is tested before the ability to sleep, so this succeeds although the clock still cannot
  // sleep.
  EXPECT_TRUE(w.waitUntilExpired());  // already expired: no sleep needed
  EXPECT_EQ(clock.sleepCount(), 0u);
}

TEST_F(Stopwatch, StartStopAndElapsed) {
  tTimerStopwatch w;
  i32 status = 0;
  w.stop(&status);
  EXPECT_EQ(status, kStatusWrongState);
  EXPECT_EQ(w.getAccumulated(), 0u);

  status = 0;
  w.start(&status);
  // The second start is refused, but the run begun by the first goes on.
  w.start(&status);
  EXPECT_EQ(status, kStatusWrongState);
  EXPECT_TRUE(w.isRunning());

  status = 0;
  clock.advance(2999999);
  EXPECT_EQ(w.getElapsed(kTimeUnitMillisecond, &status), 2u);  // truncates in a coarser unit
  EXPECT_EQ(w.getElapsed(kTimeUnitMicrosecond, &status), 2999u);
  w.stop(&status);
  // These 5 ms pass while the stopwatch is stopped and must not be counted.
  clock.advance(5 * kMs);
  EXPECT_EQ(w.getElapsed(kTimeUnitMicrosecond, &status), 2999u);  // stopped: only finished periods
  w.start(&status);
  clock.advance(kMs);
  // The two periods add up: 2999999 + 1000000 ns is 3999 whole microseconds.
  EXPECT_EQ(w.getElapsed(kTimeUnitMicrosecond, &status), 3999u);
  EXPECT_EQ(status, 0);
  status = -50004;
  // An incoming error yields 0 even though almost 4 ms have been measured.
  EXPECT_EQ(w.getElapsed(kTimeUnitMicrosecond, &status), 0u);

  tTimerStopwatch idle;
  idle.start(&status);  // under an error: nothing
  EXPECT_FALSE(idle.isRunning());
}

TEST_F(Stopwatch, CounterGoingBackWarns) {
  clock.setNow(10 * kMs);
  tTimerStopwatch w;
  i32 status = 0;
  w.start(&status);
  clock.setNow(5 * kMs);
  // A reading earlier than the start counts as 0 rather than wrapping round to a huge unsigned
  // value.
  EXPECT_EQ(w.getElapsed(kTimeUnitMicrosecond, &status), 0u);
  EXPECT_EQ(status, kStatusCounterWentBack);
  i32 warned = 200013;
  // Stopping still ends the run when the counter went back; it just adds no time.
  w.stop(&warned);
  EXPECT_EQ(warned, 200013);  // a warning already there stays
  EXPECT_EQ(w.getAccumulated(), 0u);
  EXPECT_FALSE(w.isRunning());
}

TEST_F(Stopwatch, ExpiryAndRemaining) {
  clock.setResolution(1);
  tTimerStopwatch w;
  w.arm(10);  // 10 ms + 1 ns
  i32 status = 0;
  w.start(&status);
  w.arm(99);  // ignored while running
  EXPECT_EQ(w.getDeadline(), 10 * kMs + 1);
  clock.advance(4 * kMs);
  EXPECT_FALSE(w.hasExpired(&status));
  // 6000001 ns are left, which truncates to 6 ms.
  EXPECT_EQ(w.getRemaining(&status), 6u);
  clock.advance(6 * kMs);
  EXPECT_FALSE(w.hasExpired(&status));  // one step short
  // The last nanosecond truncates to 0 ms, so a remaining time of 0 does not mean that the
  // stopwatch has expired.
  EXPECT_EQ(w.getRemaining(&status), 0u);
  clock.advance(1);
  EXPECT_TRUE(w.hasExpired(&status));
  EXPECT_EQ(status, 0);
  w.stop(&status);
  EXPECT_TRUE(w.hasExpired(&status));  // stopping keeps the deadline and the time

  tTimerStopwatch fresh;
  fresh.arm(10);
  i32 failed = -50004;
  // Under an error even a stopwatch that never started counts as expired, so a loop polling for
  // expiry ends instead of spinning on the failure.
  EXPECT_TRUE(fresh.hasExpired(&failed));
  EXPECT_EQ(fresh.getRemaining(&failed), 0u);
}
