/*
 * Runs the ADC, timing controller, FIFO and optional tap as one unit through commit, start, stop
 * and uncommit, in that order. When a part fails, commit() and start() undo the parts that went
 * before it in the same call. The tap joins in only if commit() found it in use, a choice kept in
 * tapInvolved_ for the later calls.
 */
#include "qvtnru/runtime/tAISubsystem.h"

#include "qvtnru/runtime/tAIADC.h"
#include "qvtnru/runtime/tAIADC_CS5101A.h"
#include "qvtnru/runtime/tAIDeviceFIFO.h"
#include "qvtnru/runtime/tAIHardwareHolder.h"
#include "qvtnru/runtime/tAITimingControllerPrimitive.h"
#include "qvtnru/runtime/tBaseAIImmediateTap.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNP100 {
using nQVMDBG100::tStatus2;
using nQVTNR100::deletePlatformObject;
using nQVTNR100::newPlatformObject;

namespace {
// Undo steps each run on a status of their own; their results are dropped.
template <class F>
void undo(F step) {
  tStatus2 own;
  step(own);
}
}  // namespace

tAISubsystem::tAISubsystem(const nQVTNR100::tBoardDescriptor* board, tAIHardwareHolder& holder, tStatus2& status)
    : board_(board), helper_(holder.getZRKHelper()), map_(holder.getRegisterMap()), device_(&holder.getDeviceGUID()) {
  const nQVTNR100::tBoardAIDescriptor* ai = board ? board->ai : nullptr;
  // A null link anywhere from board to adc gives a null descriptor, and so the general converter
  // class.
  const nQVTNR100::tBoardADCDescriptor* adc = ai && ai->converter ? ai->converter->adc : nullptr;
  if (adc && adc->kind == nQVTNR100::kADCKindCS5101A)
    adc_ = newPlatformObject<tAIADC_CS5101A>(status, adc, helper_, status);
  else
    adc_ = newPlatformObject<tAIADC>(status, adc, helper_, status);
  nQVZRK200::tMemMappedZRK* registers = holder.getZRKRegisters();
  nQVPAL100::tBus* bus = registers ? registers->getBus() : nullptr;
  timing_ = newPlatformObject<tAITimingControllerPrimitive>(status, board, bus, registers, helper_, status);
  fifo_ = newPlatformObject<tAIDeviceFIFO>(status, ai ? ai->fifo : nullptr, holder, status);
  // The tap takes the other three parts, so it is made last and destroyed first.
  tap_ = newPlatformObject<tBaseAIImmediateTap>(status, bus, device_, adc_, timing_, fifo_, ai, status);
}

tAISubsystem::~tAISubsystem() {
  deletePlatformObject(tap_);
  deletePlatformObject(fifo_);
  deletePlatformObject(timing_);
  deletePlatformObject(adc_);
}

bool tAISubsystem::isValid() const { return helper_ && map_ && adc_ && timing_ && fifo_ && tap_; }

void tAISubsystem::commit(tStatus2& status) {
  if (status.isFatal()) return;
  enum eStep { kConfigure, kPrepare, kTiming, kADC, kFIFO, kTap };
  // Fixed here for the whole cycle, so that stop() and uncommit() treat the tap as start() did
  // even if its state has changed since.
  tapInvolved_ = tap_->getState() != tBaseAIImmediateTap::kStateFree ? 1 : 0;
  i32 failed = -1;
  // Records the first failing step and skips the rest. The enum values must follow the running
  // order, because the undo tests below compare them.
  auto step = [&](eStep s, auto work) {
    if (failed >= 0) return;
    work();
    if (status.isFatal()) failed = s;
  };
  if (tapInvolved_) step(kConfigure, [&] { tap_->configure(status); });
  step(kPrepare, [&] { adc_->prepare(status); });
  step(kTiming, [&] { timing_->commit(status); });
  step(kADC, [&] { adc_->commit(status); });
  step(kFIFO, [&] { fifo_->commit(status); });
  if (tapInvolved_) step(kTap, [&] { tap_->commit(status); });
  if (failed < 0) return;
  // Undoes in reverse, leaving out the step that failed. If the ADC commit fails, failed is 3:
  // timing is uncommitted and an involved tap unconfigured, while the FIFO and ADC are left alone.
  if (failed >= kTap) undo([&](tStatus2& s) { fifo_->uncommit(s); });
  if (failed >= kFIFO) undo([&](tStatus2& s) { adc_->uncommit(s); });
  if (failed >= kADC) undo([&](tStatus2& s) { timing_->uncommit(s); });
  if (failed >= kPrepare && tapInvolved_) undo([&](tStatus2& s) { tap_->unconfigure(s); });
}

void tAISubsystem::start(tStatus2& status) {
  if (status.isFatal()) return;
  enum eStep { kTap, kFIFO, kADC, kTiming };
  timing_->idle(status);
  // If this first idle fails, no part is started, nothing is undone and the closing idle is
  // skipped.
  const bool clean = status.isNotFatal();
  i32 failed = -1;
  auto step = [&](eStep s, auto work) {
    if (failed >= 0 || status.isFatal()) return;
    work();
    if (status.isFatal()) failed = s;
  };
  if (tapInvolved_) step(kTap, [&] { tap_->start(status); });
  step(kFIFO, [&] { fifo_->start(status); });
  step(kADC, [&] { adc_->start(status); });
  step(kTiming, [&] { timing_->start(status); });
  // If the ADC fails to start, failed is 2, so the FIFO and an involved tap are stopped but not
  // the ADC. The commit stays in force for the caller to undo.
  if (failed >= kTiming) undo([&](tStatus2& s) { adc_->stop(s); });
  if (failed >= kADC) undo([&](tStatus2& s) { fifo_->stop(s); });
  if (failed >= kFIFO && tapInvolved_) undo([&](tStatus2& s) { tap_->stop(s); });
  if (clean) timing_->idle(status);
}

void tAISubsystem::convert(tStatus2& status) { timing_->convert(status); }

void tAISubsystem::passThrough(tStatus2& status) {
  timing_->idle(status);
  if (tapInvolved_) tap_->idle8(status);
}

void tAISubsystem::stop(tStatus2& status) {
  // The reverse of start(): timing was started last and is stopped first, so it runs only while
  // the other parts are started.
  timing_->stop(status);
  adc_->stop(status);
  fifo_->stop(status);
  if (tapInvolved_) tap_->stop(status);
  timing_->idle(status);
}

void tAISubsystem::uncommit(tStatus2& status) {
  if (tapInvolved_) tap_->uncommit(status);
  fifo_->uncommit(status);
  adc_->uncommit(status);
  timing_->uncommit(status);
  // The tap was configured before the other parts were committed, so this comes last.
  if (tapInvolved_) tap_->unconfigure(status);
}
}  // namespace nQVTNP100
