#pragma once
// The framework's AI subsystem: runs the chain's acquisition. It holds the device's AI as a device
// resource from commit to uncommit (another runtime's commit then gets -88708).
//
// Controls: 1 prepares (the scan list into the multiplexer, the FIFO cleared, the timing chip's
// acquisition engine programmed from the timing controller), 4100 arms, 2 starts, 3 stops, 4101
// disarms, 4 releases the preparation (the multiplexer's scan memory cleared). A hardware-timed
// acquisition runs on the engine from the start until it has converted its scans (finite) or until
// control 3 (continuous); one whose record says it starts on a trigger is started at 4100 and waits
// there for the start trigger the board routes. While it runs the board's interrupt lets the
// chain's transfer part (interrupt tap or DMA tap) move the FIFO towards the stream. A
// software-timed acquisition converts on its tap's strobes and starts nothing; a hardware-timed one
// without a transfer part (an on-demand task's taps read it) runs without the interrupt. Start needs
// a prepared, armed subsystem (-50150) and for hardware timing a timing controller and FIFO in its
// chain (-50004); the first transfer error of a run (other than a full stream buffer,
// which the stream reports to its reader) and an overflow of the board's FIFO (-200279) are
// reported by control 3 and by the next poll. Any other control: -50256.
#include <mutex>

#include "framework/pal/iRegisterWindow.h"
#include "framework/supervisors/tBaseAIChainSupervisor.h"

namespace nQVTNR100 {
class tBaseAITimingControllerSupervisor;

class QV_FRAMEWORK_API tBaseAISubsystemSupervisor final : public tBaseAIChainSupervisor {
 public:
  QV_INTERFACE(nQVTNR100::tBaseAISubsystemSupervisor)
  enum eControl : u32 { kPrepare = 1, kStart = 2, kStop = 3, kRelease = 4, kArm = 4100, kDisarm = 4101 };
  static constexpr i32 kStatusFIFOOverflow = -200279;

  tBaseAISubsystemSupervisor();
  ~tBaseAISubsystemSupervisor() override;
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void finish(nQVMDBG100::tStatus2& status) override { uncommit(status); }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;

  bool isRunning() const { return running_; }
  bool startsWithoutTrigger() const { return startsWithoutTrigger_ != 0; }
  // Lets the board catch up with the clock while the acquisition runs (its interrupts then move
  // what fell due); true while more scans can come. The run's first transfer error lands in status.
  bool poll(nQVMDBG100::tStatus2& status);
  // Polls every running acquisition of `runtime`; true when one of them can still deliver.
  static bool pollRuntime(const nQVMRL110::iRuntime& runtime, nQVMDBG100::tStatus2& status);
  // Whether `runtime` has an AI subsystem at all.
  static bool hasAcquisitions(const nQVMRL110::iRuntime& runtime);
  // When the engine of the last hardware-timed run started converting (at its start trigger where
  // it waited for one), in platform-clock nanoseconds; false before a poll or stop saw it started.
  bool getEngineStart(u64& ns);
  // The same for the first AI subsystem of `runtime` that knows it.
  static bool engineStartOf(const nQVMRL110::iRuntime& runtime, u64& ns);

 private:
  // The board's interrupt, handled on the thread whose access made it due, with the board held.
  class tInterrupt final : public nQVPAL100::iInterruptHandler {
   public:
    explicit tInterrupt(tBaseAISubsystemSupervisor& owner) : owner_(owner) {}
    void onInterrupt() override { owner_.onInterrupt(); }

   private:
    tBaseAISubsystemSupervisor& owner_;
  };
  void begin(nQVMDBG100::tStatus2& status);
  void release(nQVMDBG100::tStatus2& status);
  void end(nQVMDBG100::tStatus2& status);
  void onInterrupt();
  // Notes when the engine started, once its state register shows it started.
  void noteEngineStart(u16 state);

  u32 startsWithoutTrigger_ = 1;
  bool prepared_ = false;
  bool armed_ = false;
  bool running_ = false;
  tBaseAITimingControllerSupervisor* timing_ = nullptr;  // of the running acquisition
  tBaseAIChainSupervisor* transfer_ = nullptr;
  nQVMRL110::tDeviceWindow window_;
  tInterrupt interrupt_{*this};
  std::mutex runLock_;
  i32 runError_ = 0;
  bool engineStarted_ = false;  // and engineStart_ holds when (both under runLock_)
  u64 engineStart_ = 0;
};
}  // namespace nQVTNR100
