/*
 * Measures elapsed time on the platform's timebase and sleeps until a deadline. start, stop and
 * getElapsed count in the timebase's resolution unit through readCounter, and convertTimerUnits
 * turns results into the unit asked for. The arming constructor and arm both leave the deadline to
 * setDeadline; waitUntilExpired, hasExpired and getRemaining compare it with getElapsed. A
 * stopwatch has to be armed before it is started, because arm does nothing while it runs.
 */
#include "qvtnru/support/tTimerStopwatch.h"

namespace nQVTNR100 {
using nQVPAL100::storeCode;
using nQVPAL100::tTimerTimeUnit;

namespace {
// A null status is replaced by a scratch code.
class tStatusArg {
 public:
  explicit tStatusArg(i32* status) : p_(status ? status : &scratch_) {}
  // p_ may point at the object's own scratch_, so a copy would refer to the scratch code of
  // another object.
  tStatusArg(const tStatusArg&) = delete;
  tStatusArg& operator=(const tStatusArg&) = delete;
  operator i32*() const { return p_; }
  i32& code() const { return *p_; }

 private:
  i32 scratch_ = 0;
  i32* p_;
};
}  // namespace

u64 convertTimerUnits(u64 value, i32 from, i32 to, i32* status) {
  tStatusArg s(status);
  if (from == to) return value;
  if (s.code() < 0) return 0;
  // Units come from settings and the kernel companion as well: one the table lacks converts nothing.
  if (from < 0 || to < 0 || from >= static_cast<i32>(nQVPAL100::kTimeUnitCount) ||
      to >= static_cast<i32>(nQVPAL100::kTimeUnitCount)) {
    storeCode(s.code(), kStatusUnknownTimeUnit);
    return 0;
  }
  const u64 factor = nQVPAL100::tTimerUtility::conversionTable[from][to];
  // A higher unit number is a coarser unit, so going down multiplies and going up divides: with a
  // factor of 1000, 1500 becomes 1 in the coarser unit.
  return from >= to ? value * factor : value / factor;
}

tTimerStopwatch::tTimerStopwatch(u64 duration, i32 unit, i32* status) {
  tStatusArg s(status);
  const i32 resolutionUnit = timebase_.getResolutionTimeUnit(s);
  const u64 ticks = convertTimerUnits(duration, unit, resolutionUnit, s);
  setDeadline(ticks, unit < resolutionUnit, s);
  // An error, whether passed in or met on the way, leaves the stopwatch unarmed.
  armed_ = s.code() >= 0 ? 1 : 0;
}

void tTimerStopwatch::setDeadline(u64 ticks, bool extraStep, i32* status) {
  const u64 step = timebase_.getResolutionValue(status);
  u64 deadline = ticks + step;
  // With a step of 10, 25 ticks give a deadline of 35; 30 ticks give 40, or 50 when the extra step
  // is asked for.
  if (extraStep && step != 0 && ticks % step == 0) deadline += step;
  // A sum that wraps past 64 bits ends up below ticks, and then the bare ticks are used.
  deadline_ = deadline < ticks ? ticks : deadline;
  deadlineUnit_ = timebase_.getResolutionTimeUnit(status);
}

u64 tTimerStopwatch::readCounter(i32 unit, i32* status) const {
  tStatusArg s(status);
  const u64 count = timebase_.getResolutionValue(s) * timebase_.getCounterValue(s);
  const i32 resolutionUnit = timebase_.getResolutionTimeUnit(s);
  if (unit == resolutionUnit) return count;
  if (s.code() < 0) return 0;
  return convertTimerUnits(count, resolutionUnit, unit, s);
}

void tTimerStopwatch::start(i32* status) {
  tStatusArg s(status);
  if (s.code() < 0) return;
  if (running_) {
    storeCode(s.code(), kStatusWrongState);
    return;
  }
  start_ = readCounter(timebase_.getResolutionTimeUnit(s), s);
  running_ = 1;
}

void tTimerStopwatch::stop(i32* status) {
  tStatusArg s(status);
  // The counter is read on a code of its own: unlike start, stop goes on under an incoming error
  // and still closes the period.
  i32 scratch = 0;
  const u64 now = readCounter(timebase_.getResolutionTimeUnit(&scratch), &scratch);
  if (running_) {
    // A counter that went back adds nothing, since the unsigned difference would wrap to a huge
    // value. The code stored for it is positive, so the tests for codes below 0 let it pass.
    if (now > start_) accumulated_ += now - start_;
    if (now < start_) storeCode(s.code(), kStatusCounterWentBack);
  }
  start_ = 0;
  if (!running_) storeCode(s.code(), kStatusWrongState);
  running_ = 0;
}

u64 tTimerStopwatch::getElapsed(i32 unit, i32* status) const {
  tStatusArg s(status);
  if (s.code() < 0) return 0;
  // Works on a local sum, so asking in the middle of a period leaves accumulated_ alone until stop
  // adds that period.
  u64 total = accumulated_;
  const i32 resolutionUnit = timebase_.getResolutionTimeUnit(s);
  if (running_) {
    const u64 now = readCounter(resolutionUnit, s);
    if (now > start_) total += now - start_;
    if (now < start_) storeCode(s.code(), kStatusCounterWentBack);
  }
  if (unit == resolutionUnit) return total;
  return convertTimerUnits(total, resolutionUnit, unit, s);
}

// Leaves accumulated_ as it is, so periods finished earlier count towards the new deadline too.
void tTimerStopwatch::arm(u64 duration) {
  if (running_) return;
  i32 scratch = 0;
  const i32 resolutionUnit = timebase_.getResolutionTimeUnit(&scratch);
  const u64 ticks = convertTimerUnits(duration, kSettleTimeUnit, resolutionUnit, &scratch);
  setDeadline(ticks, resolutionUnit > kSettleTimeUnit, &scratch);
  armed_ = 1;
}

bool tTimerStopwatch::waitUntilExpired() {
  i32 status = 0;
  if (!running_) return false;
  const tTimerTimeUnit sleepUnit = sleeper_.getResolutionTimeUnit(&status);
  if (status < 0) return false;
  for (;;) {
    const u64 elapsed = getElapsed(deadlineUnit_, &status);
    if (status < 0) return false;
    if (elapsed >= deadline_) {
      getElapsed(deadlineUnit_, &status);
      return true;
    }
    if (!sleeper_.canSleepNow(&status)) return false;
    const u64 target = convertTimerUnits(deadline_, deadlineUnit_, sleepUnit, &status);
    const u64 done = getElapsed(sleepUnit, &status);
    // Both values are truncated when the sleep unit is coarser, so they can be equal shortly
    // before the deadline; the sleep is then 0 long and the loop compares again in the finer unit.
    sleeper_.sleep(target > done ? target - done : 0, sleepUnit, &status);
    if (status < 0) return false;
  }
}

bool tTimerStopwatch::hasExpired(i32* status) const {
  tStatusArg s(status);
  const u64 elapsed = getElapsed(deadlineUnit_, s);
  // Counting an error as expired lets a loop that polls this end when the timer fails.
  return s.code() < 0 || elapsed >= deadline_;
}

u64 tTimerStopwatch::getRemaining(i32* status) const {
  tStatusArg s(status);
  const u64 deadline = convertTimerUnits(deadline_, deadlineUnit_, kSettleTimeUnit, s);
  const u64 elapsed = getElapsed(kSettleTimeUnit, s);
  // Both sides are in the settle-time unit, so 0 can come slightly before hasExpired turns true:
  // with 1000 ticks to the unit, a deadline of 5100 and an elapsed 5050 both become 5.
  if (s.code() < 0 || elapsed >= deadline) return 0;
  return deadline - elapsed;
}

void waitSettleTime(u32 duration) {
  tTimerStopwatch stopwatch;
  stopwatch.arm(duration);
  i32 dropped = 0;
  stopwatch.start(&dropped);
  // The result is ignored, so a wait cut short by an error or a refused sleep looks like a full
  // one to the caller.
  stopwatch.waitUntilExpired();
}
}  // namespace nQVTNR100
