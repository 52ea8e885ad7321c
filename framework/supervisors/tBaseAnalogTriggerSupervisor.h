#pragma once
// The framework's supervisor of a board's analog-trigger circuit (bus window 3), mapped from commit,
// or the commit control, to uncommit. Controls: 1 writes the settings into the circuit and arms it,
// 4 disarms it, the start- and stop-phase events 4100 and 4101 leave it armed; any other: -50256.
// Settings: the wire form of the library's analog-trigger record (source, mode, upper and lower
// code, AC flag, channel selector, a word, the identifier).
#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/supervisors/tDeviceWindow.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVTNR100 {
class QV_FRAMEWORK_API tBaseAnalogTriggerSupervisor final : public nQVMRL110::tSupervisorBase {
 public:
  QV_INTERFACE(nQVTNR100::tBaseAnalogTriggerSupervisor)
  enum eControl : u32 { kArm = 1, kDisarm = 4, kStartPhase = 4100, kStopPhase = 4101 };

  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void finish(nQVMDBG100::tStatus2& status) override { uncommit(status); }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;

 private:
  struct tFields {
    i32 sourceCode = 0;
    i32 mode = 0;
    u16 upperCode = 0;
    u16 lowerCode = 0;
    i32 acFlag = 0;
    u32 channelSelector = 0;
  };
  const char* component() const override { return "qvtnrsvu"; }
  tFields fields_;
  nQVMRL100::tGeneralIdentifier identifier_;
  nQVMRL110::tDeviceWindow circuit_;
};
}  // namespace nQVTNR100
