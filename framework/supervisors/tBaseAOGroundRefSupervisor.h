#pragma once
// The framework's AO ground-reference switch of a board, held as a device resource from commit to
// uncommit. Controls: 1 starts the primitive, 4 stops it (the switch goes off), 257 switches the
// reference on and 258 off (both need a started primitive, -50150); any other: -50256.
// Settings: the wire form of the library's ground-reference record.
#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/supervisors/tDeviceWindow.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVTNR100 {
class QV_FRAMEWORK_API tBaseAOGroundRefSupervisor final : public nQVMRL110::tSupervisorBase {
 public:
  QV_INTERFACE(nQVTNR100::tBaseAOGroundRefSupervisor)
  enum eControl : u32 { kStart = 1, kStop = 4, kOn = 257, kOff = 258 };

  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void finish(nQVMDBG100::tStatus2& status) override { uncommit(status); }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;

 private:
  const char* component() const override { return "qvtnrsvu"; }
  nQVMRL100::tGeneralIdentifier identifier_;
  bool running_ = false;
  nQVMRL110::tDeviceWindow calibration_;
};
}  // namespace nQVTNR100
