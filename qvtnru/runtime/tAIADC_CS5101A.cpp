/*
 * Resets the converter in two halves that may lie apart: a strobe that starts the reset and a
 * polling wait that ends it. resetPending_ links them, so prepare or the next beginReset finishes
 * a wait that was put off. The strobe and each poll run as separate atomic bus operations, which
 * leaves the bus free between polls.
 */
#include "qvtnru/runtime/tAIADC_CS5101A.h"

#include "framework/pal/tBus.h"
#include "qvtnru/support/raise.h"

namespace nQVTNP100 {
namespace {
constexpr const char* kSource = "source/qvmfxp/zrk/tarnseries/ai/tAIADC_CS5101A";
constexpr i32 kLineResetTimeout = 268;

// Work handed to the bus, which runs it with every other access to the board held off.
template <class F>
class tAtomicOp final : public nQVPAL100::iBusAtomicOperation {
 public:
  tAtomicOp(F work, nQVMDBG100::tStatus2& status) : work_(work), status_(status) {}
  i32 run() override {
    work_(status_);
    return status_.getCode();
  }

 private:
  F work_;
  nQVMDBG100::tStatus2& status_;
};

// Nothing runs under an incoming error, so results the work would set keep their initial values.
// The work may capture locals by reference, which relies on the bus finishing it before this call
// returns.
template <class F>
void runAtomic(nQVZRK200::tMemMappedZRK* registers, nQVMDBG100::tStatus2& status, F work) {
  if (status.isFatal()) return;
  tAtomicOp<F> op(work, status);
  i32 code = 0;  // the op reports into `status` itself
  registers->getBus()->runAtomicOperation(op, &code);
}
}  // namespace

tAIADC_CS5101A::tAIADC_CS5101A(const nQVTNR100::tBoardADCDescriptor* record, nQVZRK200::tZRKHelper* helper,
                               nQVMDBG100::tStatus2& status)
    : tAIADC(record, helper, status), deadline_(kResetDeadline, kResetDeadlineUnit, nullptr) {}

void tAIADC_CS5101A::prepare(nQVMDBG100::tStatus2& status) {
  if (resetPending_) waitForReset(status);
}

void tAIADC_CS5101A::beginReset(bool wait, nQVMDBG100::tStatus2& status) {
  if (resetPending_) waitForReset(status);
  _atomicBeginReset(status);
  if (status.isFatal()) return;
  // Set only after a strobe without error, so a failed strobe leaves nothing to wait for.
  resetPending_ = 1;
  restartDeadline();
  i32 code = 0;
  // Time counts from the strobe, not from the wait: if prepare follows two seconds later, about
  // one of the three seconds is left.
  deadline_.start(&code);
  if (wait) waitForReset(status);
}

void tAIADC_CS5101A::_atomicBeginReset(nQVMDBG100::tStatus2& status) {
  runAtomic(helper_->getRegisters(), status,
            [this](nQVMDBG100::tStatus2& s) { helper_->strobe(nQVZRK200::tZRKHelper::kStrobeADCReset, s); });
}

bool tAIADC_CS5101A::_atomicCheckForResetDone(nQVMDBG100::tStatus2& status) {
  bool done = false;
  runAtomic(helper_->getRegisters(), status, [this, &done](nQVMDBG100::tStatus2& s) {
    nQVZRK200::tMemMappedZRK* registers = helper_->getRegisters();
    registers->readAIStatus(s);
    done = (registers->getAIStatus() & nQVZRK200::tMemMappedZRK::kAIStatusADCResetDone) != 0;
  });
  return done;
}

// Polls until the done bit is set, an error occurs or the deadline passes. The bit is tested
// before the clock, so a reset found done is accepted however late the wait begins. An elapsed
// value of 3 already counts as expired and raises -50152.
void tAIADC_CS5101A::waitForReset(nQVMDBG100::tStatus2& status) {
  bool done = false;
  bool expired = false;
  while (status.isNotFatal()) {
    done = _atomicCheckForResetDone(status);
    if (done) break;
    i32 code = status.getCode();
    const u64 elapsed = deadline_.getElapsed(deadline_.getDeadlineUnit(), &code);
    if (code < 0) {
      status.setCode(code);
      break;
    }
    if (elapsed >= deadline_.getDeadline()) {
      expired = true;
      break;
    }
  }
  if (!done && expired) nQVTNR100::raiseAtLine(status, kStatusResetTimeout, kSource, kLineResetTimeout);
  restartDeadline();
  // Cleared on every way out, error and timeout included, so a later prepare does not wait again
  // for the same reset.
  resetPending_ = 0;
}

// Stopped, with its counts cleared and the same deadline.
void tAIADC_CS5101A::restartDeadline() {
  deadline_ = nQVTNR100::tTimerStopwatch(kResetDeadline, kResetDeadlineUnit, nullptr);
}
}  // namespace nQVTNP100
