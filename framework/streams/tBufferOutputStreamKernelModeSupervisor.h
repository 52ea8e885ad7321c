#pragma once
// The kernel-mode side of a buffered output stream: it moves sample aggregates from its user-mode
// side into the device's AO FIFO. Started, it fills the FIFO and then, on the update engine's
// interrupt (raised after an update while the FIFO holds no more than its request threshold), fills
// it up again; on a board without a FIFO it puts one aggregate into the update latch before the
// first update and after each. The FIFO supervisor of the task tells it which FIFO it feeds, the
// user-mode side which buffer it takes from.
//
// Settings: its own record. Controls: 1 and 4 need nothing (4 also detaches it), 2 starts moving
// (-50150 without a FIFO and a user-mode side; the bus's code when the interrupt is taken), 3 stops;
// any other: -50256.
#include <atomic>

#include "framework/pal/iRegisterWindow.h"
#include "framework/pal/tBus.h"
#include "framework/streams/tBufferOutputStreamKernelModeSettings.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVTNR100 {
class tBaseAOFIFOSupervisor;
}

namespace nQVLMSRL100 {
class tBufferOutputStreamUserModeSupervisor;

class QV_FRAMEWORK_API tBufferOutputStreamKernelModeSupervisor final : public nQVMRL110::tSupervisorBase,
                                                                       public nQVPAL100::iInterruptHandler {
 public:
  QV_INTERFACE(nQVLMSRL100::tBufferOutputStreamKernelModeSupervisor)
  ~tBufferOutputStreamKernelModeSupervisor() override;

  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override { control(4, nullptr, nullptr, status); }
  void finish(nQVMDBG100::tStatus2& status) override { uncommit(status); }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  void onInterrupt() override { refill(); }

  // The FIFO it feeds and the buffer it takes from (null: none).
  void feed(const nQVTNR100::tBaseAOFIFOSupervisor* fifo, nQVMDBG100::tStatus2& status);
  void takeFrom(tBufferOutputStreamUserModeSupervisor* user, nQVMDBG100::tStatus2& status);
  bool isRunning() const { return running_; }
  // Aggregates moved into the FIFO or latch since the start.
  u64 getAggregatesMoved() const { return moved_.load(); }
  // Whether an update of the running task found the FIFO short.
  bool hasUnderflowed() const;
  u32 getAccessorDeployment() const { return accessorDeployment_; }

 private:
  const char* component() const override { return "qvlmsu"; }
  void refill();
  void detach();
  const nQVTNR100::tBaseAOFIFOSupervisor* fifo_ = nullptr;
  tBufferOutputStreamUserModeSupervisor* user_ = nullptr;
  nQVPAL100::tBus* bus_ = nullptr;  // while its interrupt is attached
  std::atomic<bool> running_{false};  // read by the interrupt, on the thread whose access raised it
  std::atomic<u64> moved_{0};
  u32 accessorDeployment_ = 0;
};
}  // namespace nQVLMSRL100
