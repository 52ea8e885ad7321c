#pragma once
// The board's ADC: its state through commit, start, stop and uncommit, and its status flags in the
// timing chip's AI status register.
#include "framework/zrk/tZRKHelper.h"
#include "qvtnru/runtime/tBaseAIADC.h"

namespace nQVTNP100 {
class tAIADC : public tBaseAIADC {
 public:
  // State 1 when the status holds no error, else 0.
  tAIADC(const nQVTNR100::tBoardADCDescriptor* record, nQVZRK200::tZRKHelper* helper, nQVMDBG100::tStatus2& status);
  ~tAIADC() override;

  bool isValid() const override { return tBaseAIADC::isValid() && helper_ != nullptr; }
  void commit(nQVMDBG100::tStatus2& status) override { setStateIfOK(kStateCommitted, status); }
  void start(nQVMDBG100::tStatus2& status) override { setStateIfOK(kStateRunning, status); }
  void stop(nQVMDBG100::tStatus2& status) override { setStateIfOK(kStateCommitted, status); }
  void uncommit(nQVMDBG100::tStatus2& status) override { setStateIfOK(kStateIdle, status); }
  // Bit 11 (ADC error) of the AI status; false without reading under an error. Final and inline:
  // the tap's read routines poll it.
  bool readErrorFlag(nQVMDBG100::tStatus2& status) final {
    if (status.isFatal()) return false;
    return (helper_->getRegisters()->readAIStatus(status) & nQVZRK200::tMemMappedZRK::kAIStatusADCError) != 0;
  }
  void acknowledgeError(nQVMDBG100::tStatus2& status) override;
  // Bit 5 of the AI status.
  bool readFlag5(nQVMDBG100::tStatus2& status) override;

 protected:
  nQVZRK200::tZRKHelper* helper_;
};
}  // namespace nQVTNP100
