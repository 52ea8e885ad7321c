#pragma once
// The framework's AI converter. Control 4102 resets the converter and waits (up to 1000 status
// reads) until it reports the reset done, -50150 when it never does; any other control: -50256.
// Settings: the wire form of the library's ADC record.
#include "framework/supervisors/tBaseAIChainSupervisor.h"

namespace nQVTNR100 {
class QV_FRAMEWORK_API tBaseAIADCSupervisor final : public tBaseAIChainSupervisor {
 public:
  QV_INTERFACE(nQVTNR100::tBaseAIADCSupervisor)
  static constexpr u32 kControlReset = 4102;
  static constexpr u32 kResetPolls = 1000;

  tBaseAIADCSupervisor() : tBaseAIChainSupervisor(eAIChainPart::kADC) {}
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2&) override { window_.unmap(); }
  void finish(nQVMDBG100::tStatus2&) override { window_.unmap(); }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;

 private:
  nQVMRL110::tDeviceWindow window_;
};
}  // namespace nQVTNR100
