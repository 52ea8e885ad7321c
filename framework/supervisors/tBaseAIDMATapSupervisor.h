#pragma once
// The framework's AI DMA tap: at each transfer of the chain it empties the device FIFO named in its
// record into the streaming library's DMA tap named there, whose coordinator takes it on.
// Settings: the wire form of the library's AI DMA-tap record. No controls: -50256.
#include "framework/supervisors/tBaseAIChainSupervisor.h"

namespace nQVTNR100 {
class QV_FRAMEWORK_API tBaseAIDMATapSupervisor final : public tBaseAIChainSupervisor {
 public:
  QV_INTERFACE(nQVTNR100::tBaseAIDMATapSupervisor)
  tBaseAIDMATapSupervisor() : tBaseAIChainSupervisor(eAIChainPart::kDMATap) {}
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  void transferFIFO(u32 converted, nQVMDBG100::tStatus2& status) override;

 private:
  u32 fifo_ = nQVMRL100::kNoPrimitiveID;
  u32 dmaTap_ = nQVMRL100::kNoPrimitiveID;
};
}  // namespace nQVTNR100
