/*
 * Lets a task block until the next sample clock, using the clock count that the chain's timing
 * controller reads from its engine. The start control sets counting_ and restarts the bookkeeping
 * in waits_, after which the wait controls are accepted until a stop, commit or uncommit clears
 * counting_. Each wait looks up the timing controller afresh and passes its counter to waits_,
 * whose result becomes the status.
 */
#include "framework/supervisors/tBaseAIWFNSCSupervisor.h"

#include "framework/supervisors/nextClockWait.h"
#include "framework/supervisors/tBaseAITimingControllerSupervisor.h"

namespace nQVTNR100 {
void tBaseAIWFNSCSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                           nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  tValues v;
  v.value1 = r.readU32(status);
  v.waitCode = r.readU32(status);
  v.value3 = r.readU32(status);
  v.value4 = r.readU32(status);
  v.value5 = r.readU32(status);
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  if (status.isFatal()) return;
  // The values are gathered in a local first, so a record that fails to read leaves the previous
  // ones untouched.
  values_ = v;
  join(identifier, status);
}

void tBaseAIWFNSCSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
                                     nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kCommit:
    case kUncommit:
      counting_ = false;
      return;
    case kStartPhase:
      counting_ = true;
      // Restarting here ties the first wait to this start rather than to clocks seen in an earlier
      // run.
      waits_.restart();
      return;
    case kStopPhase:
      counting_ = false;
      return;
    case kWaitWithTimeout:
      if (!waits_.takeTimeout(input, status)) {
        raise(status, nQVMRL110::kStatusSupervisorMissing);
        return;
      }
      // Taking the timeout can itself set a fatal status, in which case no wait is begun.
      if (status.isNotFatal()) wait(status);
      return;
    case kWait:
      wait(status);
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}

void tBaseAIWFNSCSupervisor::wait(nQVMDBG100::tStatus2& status) {
  if (!inState(counting_, status)) return;
  auto* timing = findPart<tBaseAITimingControllerSupervisor>(eAIChainPart::kTimingController);
  if (!timing) {
    raise(status, nQVMRL110::kStatusSupervisorMissing);
    return;
  }
  // The counter is passed as a callable so that waits_ can read it for itself. A nonzero code is
  // raised whether it is the late-clock warning or the timeout error; zero leaves the status
  // alone.
  if (const i32 code = waits_.wait([timing] { return timing->readSampleClocks(); })) raise(status, code);
}
}  // namespace nQVTNR100
