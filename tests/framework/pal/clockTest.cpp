// The clock interface, the virtual clock, and the timers and time that read it.
#include "framework/pal/clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

#include "framework/pal/tPALSysInfo.h"
#include "framework/pal/timers.h"

using namespace nQVPAL100;

TEST(Clock, ScopedVirtualClockAndAbsoluteTime) {
  // The address is kept to show at the end that leaving the scope puts the former clock back.
  iClock* before = &currentClock();
  EXPECT_EQ(before, &realClock());
  {
    tVirtualClock clock(1500000000);  // 1.5 s
    tScopedClock use(clock);
    EXPECT_EQ(&currentClock(), &clock);
    const tSSTimeAbsolute t = tPALSysInfo::getTime(nullptr);
    EXPECT_EQ(t.high, tVirtualClock::kDefaultOriginSeconds + 1);
    // The low word counts in units of 2^-64 s, so half a second is 2^63.
    EXPECT_EQ(t.low, 0x8000000000000000ULL);
    i32 failed = -50004;
    // With an error on entry the clock is not used and a zero time comes back.
    EXPECT_EQ(tPALSysInfo::getTime(&failed), tSSTimeAbsolute{});
    clock.setOrigin({0, 100});
    // 1.5 s plus 0.25 s is 1.75 s: on an origin of 100 that makes 101 whole seconds and three
    // quarters of 2^64.
    clock.advance(250000000);
    EXPECT_EQ(tPALSysInfo::getTime(nullptr).high, 101u);
    EXPECT_EQ(tPALSysInfo::getTime(nullptr).low, 0xC000000000000000ULL);
  }
  EXPECT_EQ(&currentClock(), before);

  const u64 expected = static_cast<u64>(std::time(nullptr)) + kSecondsFrom1904To1970;
  const u64 seconds = tPALSysInfo::getTime(nullptr).high;
  // The two clocks are read one after the other, so a second may turn over between them; one
  // second of slack is allowed either way.
  EXPECT_GE(seconds + 1, expected);
  EXPECT_LE(seconds, expected + 1);
}

// An entry is the factor between two units whichever way round they are given, so the table is
// symmetric and has no entry below 1.
TEST(Clock, ConversionTable) {
  const auto& t = tTimerUtility::conversionTable;
  EXPECT_EQ(t[kTimeUnitSecond][kTimeUnitMillisecond], 1000u);
  EXPECT_EQ(t[kTimeUnitHour][kTimeUnitMinute], 60u);
  EXPECT_EQ(t[kTimeUnitHour][kTimeUnitPicosecond], 3600000000000000ULL);
  for (u32 a = 0; a < kTimeUnitCount; ++a)
    for (u32 b = 0; b < kTimeUnitCount; ++b) {
      EXPECT_EQ(t[a][b], t[b][a]);
      EXPECT_GE(t[a][b], 1u);
      if (a < b) continue;
      // Factors multiply along ordered units: hour to minute is 60 and minute to second is 60, so
      // hour to second must be 3600.
      for (u32 c = 0; c <= b; ++c) EXPECT_EQ(t[a][c], t[a][b] * t[b][c]);
    }
}

TEST(Clock, TimebaseResolutionFollowsTheClockStep) {
  struct tCase {
    u64 stepNs;
    tTimerTimeUnit unit;
    u64 value;
  };
  // The step is given in the largest unit that divides it evenly: 120000000000 ns is 2 minutes,
  // while 1500 ns is no whole number of microseconds and stays in nanoseconds.
  const tCase cases[] = {{1, kTimeUnitNanosecond, 1},         {1000, kTimeUnitMicrosecond, 1},
                         {1500, kTimeUnitNanosecond, 1500},   {2000000000, kTimeUnitSecond, 2},
                         {120000000000, kTimeUnitMinute, 2},  {3600000000000, kTimeUnitHour, 1}};
  tVirtualClock clock(7200000000123);
  tScopedClock use(clock);
  const tTimerTimebaseEfficient timebase;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.stepNs);
    // One timebase serves all cases because it asks the current clock at each call. The counter is
    // the time in whole steps, so a step of one hour gives 2.
    clock.setResolution(c.stepNs);
    EXPECT_EQ(timebase.getResolutionTimeUnit(nullptr), c.unit);
    EXPECT_EQ(timebase.getResolutionValue(nullptr), c.value);
    EXPECT_EQ(timebase.getCounterValue(nullptr), 7200000000123 / c.stepNs);
  }
}

TEST(Clock, SleeperAdvancesVirtualTime) {
  tVirtualClock clock;
  tScopedClock use(clock);
  const tTimerTimeWasterSleep sleeper;
  EXPECT_EQ(sleeper.getResolutionTimeUnit(nullptr), kTimeUnitNanosecond);
  sleeper.sleep(3, kTimeUnitMillisecond, nullptr);
  EXPECT_EQ(clock.exactNanoseconds(), 3000000u);
  sleeper.sleep(1500, kTimeUnitPicosecond, nullptr);
  // 1500 ps is 1.5 ns, and the part below a nanosecond is dropped.
  EXPECT_EQ(clock.exactNanoseconds(), 3000001u);
  i32 failed = -50004;
  sleeper.sleep(1, kTimeUnitSecond, &failed);
  // The sleep called with an error does not count and moves no time.
  EXPECT_EQ(clock.sleepCount(), 2u);
  EXPECT_EQ(clock.sleptNanoseconds(), 3000001u);
  EXPECT_TRUE(sleeper.canSleepNow(nullptr));
  clock.setCanSleep(false);
  EXPECT_FALSE(sleeper.canSleepNow(nullptr));

  clock.setResolution(1000);
  EXPECT_EQ(clock.nowNanoseconds(), 3000000u);  // rounded down to the step
  clock.setNow(5);
  EXPECT_EQ(clock.nowNanoseconds(), 0u);
}

TEST(Clock, SleeperWaitsForAnotherThreadWithoutAutomaticAdvance) {
  tVirtualClock clock;
  tScopedClock use(clock);
  // Sleeping no longer moves the clock, so the sleeper stays blocked until another thread has
  // advanced it far enough.
  clock.setAutoAdvance(false);
  std::thread sleeper([] { tTimerTimeWasterSleep().sleep(10, kTimeUnitMillisecond, nullptr); });
  while (clock.sleepCount() == 0) std::this_thread::yield();
  // Only advanced once the sleep is registered; time added earlier would not count towards its 10
  // ms. The two halves together just reach it.
  clock.advance(5000000);
  clock.advance(5000000);
  sleeper.join();
  EXPECT_EQ(clock.exactNanoseconds(), 10000000u);
}
