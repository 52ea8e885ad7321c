#pragma once
// The framework's AO DAC writer: the output stream of an unbuffered AO task. Its record lists the
// DAC primitives of the task's channels in channel order; each sample aggregate written (one
// 16-bit code per channel) hands the code of channel k to the DAC supervisor of the k-th DAC
// primitive of the same runtime. Position 1 of the record set: each aggregate is written at once.
// Position 1 at 0 (a sample clock without buffer): at its start (control 1) the writer sets the
// update engine to latch mode over the DACs of its list, and each aggregate written goes into the
// update latch, where the next update of the timing primitive takes it to the DACs (a later write
// before that update replaces it).
//
// Settings: the wire form of the library's AO DAC writer record (four values, the DAC list, the
// identifier). Controls: 1 starts the writer, 3 (the task's stop) and 4 stop it; any other: -50256. Writes need a started
// writer (-50150), whole aggregates (-50003) and the DACs of the list (-50004).
#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/pal/tVector.h"
#include "framework/streams/iOutputStreamPrimitiveSupervisor.h"
#include "framework/supervisors/tDeviceWindow.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVTNR100 {
class tBaseAODACSupervisor;

class QV_FRAMEWORK_API tBaseAODACWriterSupervisor final : public nQVMRL110::tSupervisorBase,
                                                          public virtual nQVMSRL100::iOutputStreamPrimitiveSupervisor,
                                                          public virtual nQVMSRL100::iOutputStream {
 public:
  QV_INTERFACE(nQVTNR100::tBaseAODACWriterSupervisor)

  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2&) override {
    running_ = false;
    chip_.unmap();
  }
  void finish(nQVMDBG100::tStatus2& status) override { uncommit(status); }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  nQVMSRL100::iOutputStream* getStream(nQVMDBG100::tStatus2& status) override;
  // `count` codes, `count` / the list's size aggregates.
  u32 write(u32 count, u32 channelCount, const void* data, const void* tags, nQVMDBG100::tStatus2& status) override;

  bool isRunning() const { return running_; }
  bool isLatching() const { return chip_.isMapped(); }
  bool writesAtOnce() const { return atOnce_ != 0; }
  const nQVPAL100::tVector<u32>& getDACPrimitives() const { return dacs_; }
  // Fields 2 to 4 of the record as received, kept for the update clock.
  u32 getField2() const { return value2_; }
  u32 getField3() const { return value3_; }
  u32 getField4() const { return value4_; }

 private:
  const char* component() const override { return "qvtnrsvu"; }
  void startLatch(nQVMDBG100::tStatus2& status);
  u32 atOnce_ = 0;
  u32 value2_ = 0;
  u32 value3_ = 0;
  u32 value4_ = 0xFFFFFFFF;
  nQVPAL100::tVector<u32> dacs_;
  nQVPAL100::tVector<nQVORB100::tCachedCast<tBaseAODACSupervisor>> dacPartners_;  // of each of dacs_, for write
  nQVMRL100::tGeneralIdentifier identifier_;
  bool running_ = false;
  nQVMRL110::tDeviceWindow chip_;  // while latching
};
}  // namespace nQVTNR100
