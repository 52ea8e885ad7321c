#pragma once
// The framework's AI timing controller: the sample-clock divisor (position 27 of its record, in
// ticks of the 20 MHz master timebase per conversion) and the samples per channel of a finite
// acquisition (position 41), and the convert strobe of the timing chip.
//
// Settings: the wire form of the library's timing-controller record. No controls: -50256.
#include "framework/supervisors/tBaseAIChainSupervisor.h"

namespace nQVTNR100 {
class QV_FRAMEWORK_API tBaseAITimingControllerSupervisor final : public tBaseAIChainSupervisor {
 public:
  QV_INTERFACE(nQVTNR100::tBaseAITimingControllerSupervisor)
  static constexpr u64 kTickNanoseconds = 50;

  tBaseAITimingControllerSupervisor() : tBaseAIChainSupervisor(eAIChainPart::kTimingController) {}
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2&) override { window_.unmap(); }
  void finish(nQVMDBG100::tStatus2&) override { window_.unmap(); }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;

  u32 getDivisor() const { return divisor_; }
  u32 getSamplesPerChannel() const { return samples_; }
  // One conversion of the scan list's next entry.
  void convert() const;

 private:
  u32 divisor_ = 0;
  u32 samples_ = 0;
  nQVMRL110::tDeviceWindow window_;
};
}  // namespace nQVTNR100
