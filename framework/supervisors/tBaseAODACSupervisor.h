#pragma once
// The framework's AO DAC: one DAC of a board, the channel its record's identifier numbers, written
// one code at a time by the output stream it serves as the linked stream of a pipeline. Position 3
// of its record selects the coding: 0 unipolar (straight binary), otherwise bipolar. It holds the
// DAC as a device resource from commit to uncommit, and puts the DAC back to bipolar coding then.
//
// Settings: the wire form of the library's AO DAC record; a channel above 1: -50003. Controls: 1
// starts the DAC, 4 stops it; any other: -50256. Writes need a started DAC (-50150) and take
// 16-bit codes.
#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/streams/iOutputStream.h"
#include "framework/supervisors/tDeviceWindow.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVTNR100 {
class QV_FRAMEWORK_API tBaseAODACSupervisor final : public nQVMRL110::tSupervisorBase,
                                                    public virtual nQVMSRL100::iOutputStream {
 public:
  QV_INTERFACE(nQVTNR100::tBaseAODACSupervisor)
  static constexpr u32 kDACDataOffset = 0x18;

  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void finish(nQVMDBG100::tStatus2& status) override { uncommit(status); }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  u32 write(u32 count, u32 channelCount, const void* data, const void* tags, nQVMDBG100::tStatus2& status) override;

  bool isRunning() const { return running_; }
  u32 getChannel() const { return identifier_.getInstance(); }

 private:
  const char* component() const override { return "qvtnrsvu"; }
  void setCoding() const;
  nQVMRL100::tGeneralIdentifier identifier_;
  bool unipolar_ = false;
  bool running_ = false;
  nQVMRL110::tDeviceWindow board_;
  nQVMRL110::tDeviceWindow calibration_;
};
}  // namespace nQVTNR100
