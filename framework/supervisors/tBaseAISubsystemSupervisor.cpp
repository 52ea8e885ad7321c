/*
 * Runs a chain's acquisition as a set of states: kPrepare loads the scan list, the FIFO and the
 * engine, kArm permits a start, begin starts the engine and end stops it. While the engine runs
 * with a transfer part, the board's interrupt calls onInterrupt, which has that part empty the
 * FIFO and keeps the first error. poll and end hand that error to the caller. runLock_ guards the
 * error and the noted engine start, while timing_ and transfer_ are set by begin for end and
 * onInterrupt to use.
 */
#include "framework/supervisors/tBaseAISubsystemSupervisor.h"

#include "framework/pal/clock.h"
#include "framework/pal/tBus.h"
#include "framework/streams/tBufferInputStreamKernelModeSupervisor.h"
#include "framework/supervisors/aiChainRegisters.h"
#include "framework/supervisors/tBaseAIDeviceFIFOSupervisor.h"
#include "framework/supervisors/tBaseAIScanningFrontEndSupervisor.h"
#include "framework/supervisors/tBaseAITimingControllerSupervisor.h"
#include "framework/zrk/tAcquisitionEngineRegisters.h"

namespace nQVTNR100 {
tBaseAISubsystemSupervisor::tBaseAISubsystemSupervisor() : tBaseAIChainSupervisor(eAIChainPart::kSubsystem) {}

// The chain's other parts may be gone already: only the interrupt is given back.
tBaseAISubsystemSupervisor::~tBaseAISubsystemSupervisor() {
  // The handler is a member that refers back to this object, so the bus must let go of it before
  // the members are destroyed.
  if (nQVPAL100::tBus* bus = window_.getBus()) bus->detachInterrupt(interrupt_);
}

void tBaseAISubsystemSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                               nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  const u32 startsWithoutTrigger = r.readU32(status);
  if (status.isFatal()) return;
  startsWithoutTrigger_ = startsWithoutTrigger;
  join(identifier, status);
}

void tBaseAISubsystemSupervisor::commit(nQVMDBG100::tStatus2& status) {
  getContext()->claimDeviceResource(getIdentifier(), status);
  window_.map(getDevice(), nQVMRL110::tDeviceWindow::kTimingChipWindow, status);
}

void tBaseAISubsystemSupervisor::uncommit(nQVMDBG100::tStatus2& status) {
  // Ending a run still reads the status register and takes the bus from window_, so the window is
  // unmapped last.
  release(status);
  window_.unmap();
}

void tBaseAISubsystemSupervisor::release(nQVMDBG100::tStatus2& status) {
  end(status);
  if (prepared_) {
    if (auto* frontEnd = findPart<tBaseAIScanningFrontEndSupervisor>(eAIChainPart::kScanningFrontEnd))
      frontEnd->clear();
  }
  prepared_ = armed_ = false;
}

void tBaseAISubsystemSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                         nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  auto* frontEnd = findPart<tBaseAIScanningFrontEndSupervisor>(eAIChainPart::kScanningFrontEnd);
  auto* fifo = findPart<tBaseAIDeviceFIFOSupervisor>(eAIChainPart::kDeviceFIFO);
  auto* timing = findPart<tBaseAITimingControllerSupervisor>(eAIChainPart::kTimingController);
  switch (action) {
    case kPrepare:
      if (!frontEnd || !fifo) {
        raise(status, nQVMRL110::kStatusSupervisorMissing);
        return;
      }
      // A run still going is ended before its scan memory is rewritten. If that run reports an
      // error, the error stays in status and makes this preparation fail as well.
      end(status);
      frontEnd->program(status);
      // Samples left from an earlier run would otherwise come first and shift all later ones
      // against the scan list.
      fifo->clear();
      if (timing && timing->isHardwareTimed()) timing->program(status);
      prepared_ = status.isNotFatal();
      return;
    case kArm:
      if (!inState(prepared_, status)) return;
      armed_ = true;
      // A task that starts on a trigger has its engine waiting for it from now on.
      if (!startsWithoutTrigger_) begin(status);
      return;
    case kStart:
      begin(status);
      return;
    case kStop:
      end(status);
      return;
    case kDisarm:
      // This only bars a later start: a running engine goes on until something calls end.
      armed_ = false;
      return;
    case kRelease:
      release(status);
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}

void tBaseAISubsystemSupervisor::begin(nQVMDBG100::tStatus2& status) {
  // A start during a run does nothing, so a kStart after a kArm that already began the engine is
  // harmless.
  if (!inState(prepared_ && armed_, status) || running_) return;
  auto* timing = findPart<tBaseAITimingControllerSupervisor>(eAIChainPart::kTimingController);
  if (timing && !timing->isHardwareTimed()) return;  // the tap's strobes convert
  auto* fifo = findPart<tBaseAIDeviceFIFOSupervisor>(eAIChainPart::kDeviceFIFO);
  tBaseAIChainSupervisor* transfer = findPart<tBaseAIChainSupervisor>(eAIChainPart::kInterruptTap);
  if (!transfer) transfer = findPart<tBaseAIChainSupervisor>(eAIChainPart::kDMATap);
  nQVPAL100::tBus* bus = window_.getBus();
  // A missing timing controller gets past the software-timing test and is caught here. Without a
  // bus the window is not ready, which is a state error rather than a missing part.
  if (!timing || !fifo || !bus) {
    raise(status, bus ? nQVMRL110::kStatusSupervisorMissing : nQVMRL110::kStatusSupervisorState);
    return;
  }
  {
    // Reset before the interrupt is attached, so the new run neither inherits an old error nor
    // loses one of its own.
    std::lock_guard<std::mutex> g(runLock_);
    runError_ = 0;
    engineStarted_ = false;
  }
  timing_ = timing;
  // Set before the interrupt is attached, because onInterrupt uses it without a null check.
  transfer_ = transfer;
  if (!transfer) {
    // An on-demand task's tap reads what the engine converts itself.
    running_ = true;
    timing->startEngine();
    return;
  }
  i32 code = 0;
  // The handler is attached first, then the level set, then the engine started, so no interrupt of
  // this run comes without a handler. end keeps the handler until after its last drain.
  bus->attachInterrupt(interrupt_, &code);
  if (code < 0) {
    raise(status, code);
    return;
  }
  fifo->enableInterrupt(true);
  running_ = true;
  timing->startEngine();
}

void tBaseAISubsystemSupervisor::end(nQVMDBG100::tStatus2& status) {
  if (!running_) return;
  noteEngineStart(timing_->readEngineState());  // for a reader that reads after the stop
  timing_->stopEngine();
  running_ = false;
  if (!transfer_) return;
  if (auto* fifo = findPart<tBaseAIDeviceFIFOSupervisor>(eAIChainPart::kDeviceFIFO)) fifo->enableInterrupt(false);
  // Called directly, since a FIFO below its level raises no interrupt: with a threshold of 100, up
  // to 99 samples can be waiting. It must precede the reading of runError_, so that an error of
  // this last transfer is reported too.
  onInterrupt();  // what the FIFO still holds
  if (nQVPAL100::tBus* bus = window_.getBus()) bus->detachInterrupt(interrupt_);
  i32 error = 0;
  {
    std::lock_guard<std::mutex> g(runLock_);
    error = runError_;
  }
  if (error < 0) raise(status, error);
}

// A FIFO that overflowed lost conversions before the transfer came: the run's error, unlike a full
// stream buffer.
void tBaseAISubsystemSupervisor::onInterrupt() {
  nQVMDBG100::tStatus2 local;
  // The 0 means that no number of conversions is known, so drain goes by the FIFO's own count and
  // flags.
  transfer_->transferFIFO(0, local);
  i32 code = local.getCode();
  // An overflow of the FIFO replaces whatever code the transfer gave. Otherwise warnings and a
  // full stream buffer are dropped, and other errors are kept.
  if (window_.read(nAIChainRegisters::kStatus) & nQVZRK200::tMemMappedZRK::kAIStatusFIFOOverflow)
    code = kStatusFIFOOverflow;
  else if (code >= 0 || code == nQVLMSRL100::kStatusBufferOverflow)
    return;
  std::lock_guard<std::mutex> g(runLock_);
  if (runError_ == 0) runError_ = code;
}

bool tBaseAISubsystemSupervisor::poll(nQVMDBG100::tStatus2& status) {
  if (!running_ || status.isFatal()) return false;
  using R = nQVZRK200::tAcquisitionEngineRegisters;
  const u16 state = timing_->readEngineState();
  // An engine waiting for its trigger counts as well, since its scans are still to come.
  const bool more = (state & (R::kRunning | R::kWaiting)) != 0;
  noteEngineStart(state);
  // The error is fetched after the register access, because that access can itself run onInterrupt
  // on this thread; its error then shows in this same poll.
  i32 error = 0;
  {
    std::lock_guard<std::mutex> g(runLock_);
    error = runError_;
  }
  if (error < 0) {
    raise(status, error);
    return false;
  }
  return more;
}

void tBaseAISubsystemSupervisor::noteEngineStart(u16 state) {
  using R = nQVZRK200::tAcquisitionEngineRegisters;
  // An engine that is only waiting has not started, so there is no time to note yet.
  if (!(state & (R::kRunning | R::kDone))) return;
  {
    std::lock_guard<std::mutex> g(runLock_);
    if (engineStarted_) return;
  }
  // The registers are read with runLock_ released: an access can run onInterrupt on this thread,
  // which takes the same non-recursive mutex.
  const u64 elapsed = timing_->readEngineElapsed();
  const u64 now = nQVPAL100::currentClock().nowNanoseconds();
  std::lock_guard<std::mutex> g(runLock_);
  // The start is worked back from the time elapsed: at 5000000 ns with 2000000 elapsed it is
  // 3000000. An elapsed time beyond the clock gives 0 instead of wrapping.
  engineStart_ = now > elapsed ? now - elapsed : 0;
  engineStarted_ = true;
}

bool tBaseAISubsystemSupervisor::getEngineStart(u64& ns) {
  std::lock_guard<std::mutex> g(runLock_);
  // The caller's value stays untouched while no start is known.
  if (engineStarted_) ns = engineStart_;
  return engineStarted_;
}

bool tBaseAISubsystemSupervisor::engineStartOf(const nQVMRL110::iRuntime& runtime, u64& ns) {
  struct tFind {
    u64& ns;
    bool found;
  } find{ns, false};
  visitParts(eAIChainPart::kSubsystem, runtime, [](tBaseAIChainSupervisor& part, void* context) {
    auto& f = *static_cast<tFind*>(context);
    // Once a start is found, the short circuit skips the later subsystems, so they cannot
    // overwrite it.
    if (auto* subsystem = nQVORB100::castTo<tBaseAISubsystemSupervisor>(&part))
      f.found = f.found || subsystem->getEngineStart(f.ns);
  }, &find);
  return find.found;
}

bool tBaseAISubsystemSupervisor::pollRuntime(const nQVMRL110::iRuntime& runtime, nQVMDBG100::tStatus2& status) {
  struct tPoll {
    nQVMDBG100::tStatus2& status;
    bool more;
  } poll{status, false};
  visitParts(eAIChainPart::kSubsystem, runtime, [](tBaseAIChainSupervisor& part, void* context) {
    auto& p = *static_cast<tPoll*>(context);
    // poll stands first in the expression so that a true result does not skip the remaining
    // subsystems. They share one status, though, so after an error the rest return without
    // touching their engines.
    if (auto* subsystem = nQVORB100::castTo<tBaseAISubsystemSupervisor>(&part)) p.more = subsystem->poll(p.status) || p.more;
  }, &poll);
  return poll.more;
}

bool tBaseAISubsystemSupervisor::hasAcquisitions(const nQVMRL110::iRuntime& runtime) {
  bool any = false;
  visitParts(eAIChainPart::kSubsystem, runtime, [](tBaseAIChainSupervisor&, void* context) {
    *static_cast<bool*>(context) = true;
  }, &any);
  return any;
}
}  // namespace nQVTNR100
