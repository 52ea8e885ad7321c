/*
 * Turns the current clock's nanosecond readings into a counter, a resolution and a sleep, with
 * unit factors derived from one table of picoseconds per unit. The counter and the resolution each
 * ask the clock anew, so their values belong together only while the same clock stays current.
 */
#include "framework/pal/timers.h"

#include "framework/pal/clock.h"

namespace nQVPAL100 {
namespace {
constexpr u64 kPicoseconds[kTimeUnitCount] = {1,
                                              1000,
                                              1000000,
                                              1000000000,
                                              1000000000000,
                                              60 * 1000000000000ULL,
                                              3600 * 1000000000000ULL};

// Divides the coarser unit by the finer one, so both directions give the same whole number:
// factor(3, 1) and factor(1, 3) are 1000000.
constexpr u64 factor(u32 from, u32 to) {
  return from >= to ? kPicoseconds[from] / kPicoseconds[to] : kPicoseconds[to] / kPicoseconds[from];
}

bool holdsError(const i32* status) { return status && *status < 0; }

struct tResolution {
  tTimerTimeUnit unit;
  u64 value;
};
tResolution resolution() {
  const u64 ns = currentClock().resolutionNanoseconds();
  // Works down from hours: a step of 1000 ns becomes 1 microsecond, while 100 ns divides by no
  // coarser unit and stays 100 nanoseconds.
  for (u32 unit = kTimeUnitCount - 1; unit > kTimeUnitNanosecond; --unit) {
    const u64 unitNs = factor(unit, kTimeUnitNanosecond);
    if (ns % unitNs == 0) return {static_cast<tTimerTimeUnit>(unit), ns / unitNs};
  }
  return {kTimeUnitNanosecond, ns};
}
}  // namespace

#define QV_ROW(f) {factor(f, 0), factor(f, 1), factor(f, 2), factor(f, 3), factor(f, 4), factor(f, 5), factor(f, 6)}
const u64 tTimerUtility::conversionTable[kTimeUnitCount][kTimeUnitCount] = {
    QV_ROW(0), QV_ROW(1), QV_ROW(2), QV_ROW(3), QV_ROW(4), QV_ROW(5), QV_ROW(6)};
#undef QV_ROW

u64 tTimerTimebaseEfficient::getCounterValue(i32*) const {
  iClock& clock = currentClock();
  return clock.nowNanoseconds() / clock.resolutionNanoseconds();
}

u64 tTimerTimebaseEfficient::getResolutionValue(i32*) const { return resolution().value; }

tTimerTimeUnit tTimerTimebaseEfficient::getResolutionTimeUnit(i32*) const { return resolution().unit; }

void tTimerTimeWasterSleep::sleep(u64 count, tTimerTimeUnit unit, i32* status) const {
  // The unsigned cast turns a negative unit into a large number, so one comparison rejects both
  // ends.
  if (holdsError(status) || static_cast<u32>(unit) >= kTimeUnitCount) return;
  u64 ns;
  if (unit <= kTimeUnitNanosecond) {
    // Rounds down: 1500 ps sleeps 1 ns, and less than 1000 ps gives 0.
    ns = count / factor(kTimeUnitNanosecond, unit);
  } else {
    const u64 f = factor(unit, kTimeUnitNanosecond);
    // Saturates at the largest u64, since a wrapped product would sleep far too briefly.
    ns = count > ~0ULL / f ? ~0ULL : count * f;
  }
  currentClock().sleepNanoseconds(ns);
}

bool tTimerTimeWasterSleep::canSleepNow(i32* status) const {
  return !holdsError(status) && currentClock().canSleepNow();
}

tTimerTimeUnit tTimerTimeWasterSleep::getResolutionTimeUnit(i32*) const { return kTimeUnitNanosecond; }
}  // namespace nQVPAL100
