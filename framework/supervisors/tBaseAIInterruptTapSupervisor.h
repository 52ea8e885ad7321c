#pragma once
// The framework's AI interrupt tap: at each transfer of the chain it empties the device FIFO named
// in its record into the kernel-mode buffer stream named there, as an interrupt per sample would.
// Settings: the wire form of the library's interrupt-tap record. No controls: -50256.
#include "framework/supervisors/tBaseAIChainSupervisor.h"

namespace nQVTNR100 {
class QV_FRAMEWORK_API tBaseAIInterruptTapSupervisor final : public tBaseAIChainSupervisor {
 public:
  QV_INTERFACE(nQVTNR100::tBaseAIInterruptTapSupervisor)
  tBaseAIInterruptTapSupervisor() : tBaseAIChainSupervisor(eAIChainPart::kInterruptTap) {}
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  void transferFIFO(u32 converted, nQVMDBG100::tStatus2& status) override;

 private:
  u32 kernelStream_ = nQVMRL100::kNoPrimitiveID;
  u32 fifo_ = nQVMRL100::kNoPrimitiveID;
};
}  // namespace nQVTNR100
