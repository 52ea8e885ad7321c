#pragma once
// Waits on a platform event that the kernel companion signals when samples arrive (and that a
// cancel signals), for at most the time the tap's timeout leaves; then the read drains the FIFO.
#include "framework/orb/tGUID.h"
#include "framework/pal/event.h"
#include "qvtnru/runtime/iWaiter.h"
#include "qvtnru/runtime/tTapTimeout.h"

namespace nQVTNP100 {
class tAITimingControllerPrimitive;

class tBlockingWaiter final : public iWaiter {
 public:
  static constexpr i32 kStatusTimeout = -200474;

  // Opens the event; its handle for the kernel is 0 when it could not be opened or exported.
  tBlockingWaiter(const nQVORB100::tGUID* device, tAITimingControllerPrimitive* timing, const tTapTimeout* timeout,
                  nQVMDBG100::tStatus2& status);
  ~tBlockingWaiter() override;  // closes the event

  // No signal within the timeout: -200474 with the device's description, and true.
  bool wait(nQVMDBG100::tStatus2& status) override;
  // Consumes a pending signal.
  void clear() override;
  bool keepPolling() override { return false; }
  void wake() override;

  u64 getEventHandle() const { return handle_; }

 private:
  const nQVORB100::tGUID* device_;
  tAITimingControllerPrimitive* timing_;
  nQVPAL100::iEvent* event_ = nullptr;
  const tTapTimeout* timeout_;
  u64 handle_ = 0;
};
}  // namespace nQVTNP100
