/*
 * Drives a DMA tap that the creator member supplies; acquire() must come before startHardware(),
 * which does nothing without a tap. A successful start goes through state 3 to 5, while a failed
 * start ends in state 2, as a stop does.
 */
#include "qvtnru/runtime/tAIImmediateDMATapSupervisor.h"

namespace nQVTNR100 {
using nQVMDBG100::tStatus2;

void tAIImmediateDMATapSupervisor::acquire(tStatus2& status) {
  creator_.reserve(status);
  tap_ = creator_.get();
  if (tap_) tap_->setDeviceGUID(identifier_.getDevice());
}

void tAIImmediateDMATapSupervisor::release(tStatus2& status) {
  // Dropped first, so tap_ does not outlast the creator's hold on the tap.
  tap_ = nullptr;
  creator_.unreserve(status);
}

void tAIImmediateDMATapSupervisor::startHardware(tStatus2& status) {
  if (!tap_) return;
  tap_->setState(status.isFatal() ? 2 : 3);
  tap_->openRing(status);
  if (status.isNotFatal()) {
    tap_->resetCursors();
    tap_->setState(5);
    tap_->setTimestampOriginPending(true);
  } else if (tap_->getRingAddress() != 0) {
    // The ring address can be set although opening failed, and such a ring has to be closed. The
    // close gets a fresh status because the caller's is already fatal.
    tap_->setState(4);
    tStatus2 own;
    tap_->closeRing(own);
    status.merge(own);
  }
  if (status.isFatal()) tap_->setState(2);
}

void tAIImmediateDMATapSupervisor::stopHardware(tStatus2& status) {
  if (!tap_) return;
  tap_->setState(4);
  tStatus2 own;
  tap_->closeRing(own);
  status.merge(own);
  tap_->setState(2);
}
}  // namespace nQVTNR100
