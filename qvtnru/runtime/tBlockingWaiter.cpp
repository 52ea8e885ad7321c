/*
 * Implements a wait on a platform event that another party signals. The constructor opens the
 * event and exports a handle for the signalling side, wait blocks on it, and wake signals it from
 * this side. The destructor closes it.
 */
#include "qvtnru/runtime/tBlockingWaiter.h"

#include "qvtnru/runtime/raiseForDevice.h"

namespace nQVTNP100 {
namespace {
constexpr i32 kLineTimeout = 289;
}

tBlockingWaiter::tBlockingWaiter(const nQVORB100::tGUID* device, tAITimingControllerPrimitive* timing,
                                 const tTapTimeout* timeout, nQVMDBG100::tStatus2& status)
    : device_(device), timing_(timing), timeout_(timeout) {
  if (status.isFatal()) return;
  i32 code = 0;
  event_ = nQVPAL100::syncOpen(nQVPAL100::tEventParam{}, &code);
  u64 scratch = 0;
  const u64* handle = event_ ? event_->exportHandle(&scratch, 0, &code) : nullptr;
  if (handle) handle_ = *handle;
  // Reports a failure of either the open or the export, since both write the same code.
  status.setCode(code);
}

tBlockingWaiter::~tBlockingWaiter() {
  if (event_) nQVPAL100::syncClose(event_, nullptr);
}

bool tBlockingWaiter::wait(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return true;
  i32 code = 0;
  // Without an event this counts as no signal, so the timeout is raised at once.
  const bool signalled = event_ && event_->wait(timeout_->waitMilliseconds(), &code);
  if (signalled) return false;
  raiseForDevice(status, kStatusTimeout, kImmediateTapSource, kLineTimeout, device_);
  return true;
}

void tBlockingWaiter::clear() {
  if (event_) event_->wait(0, nullptr);
}

void tBlockingWaiter::wake() {
  if (event_) event_->signal(nullptr);
}
}  // namespace nQVTNP100
