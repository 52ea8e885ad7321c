#pragma once
// The framework's AI subsystem: runs the chain's finite acquisition. It holds the device's AI as a
// device resource from commit to uncommit (another runtime's commit then gets -88708).
//
// Controls: 1 prepares (the scan list into the multiplexer, the FIFO cleared), 4100 arms the sample
// clock, 2 starts: the whole acquisition runs, samples-per-channel scans of the scan list, one
// conversion every divisor ticks of the 20 MHz timebase (the time passes on the platform clock),
// the transfer part moving the FIFO out as it fills; 3 stops, 4101 disarms, 4 releases the
// preparation (the multiplexer's scan memory cleared). Start needs a prepared, armed subsystem and
// a front end, timing controller, FIFO and transfer part in its chain (-50150, -50004); a FIFO
// that overflowed gives -200279. Any other control: -50256.
#include "framework/supervisors/tBaseAIChainSupervisor.h"

namespace nQVTNR100 {
class QV_FRAMEWORK_API tBaseAISubsystemSupervisor final : public tBaseAIChainSupervisor {
 public:
  QV_INTERFACE(nQVTNR100::tBaseAISubsystemSupervisor)
  enum eControl : u32 { kPrepare = 1, kStart = 2, kStop = 3, kRelease = 4, kArm = 4100, kDisarm = 4101 };
  static constexpr i32 kStatusFIFOOverflow = -200279;
  static constexpr u32 kTransferEvery = 64;  // conversions between two transfers

  tBaseAISubsystemSupervisor() : tBaseAIChainSupervisor(eAIChainPart::kSubsystem) {}
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;

  u64 getConversions() const { return conversions_; }

 private:
  void acquire(nQVMDBG100::tStatus2& status);
  bool prepared_ = false;
  bool armed_ = false;
  u64 conversions_ = 0;
};
}  // namespace nQVTNR100
