/*
 * Turns reported event and action codes into the next lifecycle state. onEvent searches the upward
 * steps first and then handles the downward codes, using the flag bits to choose the level a leave
 * step falls back to. Apart from kEventFinish, no step looks at the current state, so the order of
 * events is up to the reporter.
 */
#include "qvtnru/support/tSupStateTracker.h"

namespace nQVMRTB100 {
namespace {
// Taking part in either entering or leaving a level is enough for it to count as a level to fall
// back to.
constexpr u32 kBitsOfLevel50 = 1u | 32u;  // actions 1 and 4
constexpr u32 kBitsOfLevel60 = 2u | 16u;  // events 4100 and 4101

// Code and the flag bit it is tied to.
struct tFlaggedCode {
  u32 code;
  u32 mask;
};
constexpr tFlaggedCode kFlaggedCodes[] = {{kActionEnterLevel50, 1u}, {kEventEnterLevel60, 2u},
                                          {kActionEnterLevel70, 4u}, {kActionLeaveLevel70, 8u},
                                          {kEventLeaveLevel60, 16u}, {kActionLeaveLevel50, 32u}};

// Upward steps: the state they lead to on success.
struct tStep {
  u32 code;
  u32 state;
};
constexpr tStep kUpwardSteps[] = {{kEventAttach, kStateAttached},        {kEventReserve, kStateReserved},
                                  {kEventCommit, kStateCommitted},       {kEventStart, kStateRunning},
                                  {kEventEnterLevel60, kStateLevel60},   {kActionEnterLevel50, kStateLevel50},
                                  {kActionEnterLevel70, kStateLevel70}};
}  // namespace

void tSupStateTracker::onEvent(u32 event, nQVMDBG100::tStatus2& status) {
  for (const tStep& step : kUpwardSteps) {
    if (step.code == event) {
      if (status.isNotFatal()) state_ = step.state;
      // A failed upward step ends here too and keeps the old state.
      return;
    }
  }
  switch (event) {
    case kEventLeaveLevel60:
      // With flags_ 32 the state becomes 50, with flags_ 0 it becomes 40.
      state_ = (flags_ & kBitsOfLevel50) ? kStateLevel50 : kStateRunning;
      break;
    case kEventStop:
      state_ = kStateCommitted;
      break;
    case kEventUncommit:
      state_ = kStateReserved;
      break;
    case kEventUnreserve:
      state_ = kStateAttached;
      break;
    case kEventFinish:
      // Only ever lowers the state: 60 becomes 40, while 30 stays 30.
      if (state_ > kStateRunning) state_ = kStateRunning;
      break;
    case kActionLeaveLevel70:
      // The nearest enclosing level is tried first: flags_ 3 gives 60, flags_ 1 gives 50 and
      // flags_ 4 gives 40.
      state_ = (flags_ & kBitsOfLevel60) ? kStateLevel60 : ((flags_ & kBitsOfLevel50) ? kStateLevel50 : kStateRunning);
      break;
    case kActionLeaveLevel50:
      state_ = kStateRunning;
      break;
    default:
      break;
  }
}

bool tSupStateTracker::isEventFlagged(u32 event) const {
  for (const tFlaggedCode& f : kFlaggedCodes)
    if (f.code == event) return (flags_ & f.mask) != 0;
  return false;
}
}  // namespace nQVMRTB100
