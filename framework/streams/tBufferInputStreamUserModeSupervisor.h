#pragma once
// The user-mode side of a buffered input stream and the stream itself: it sizes its kernel-mode
// side for an acquisition and reads the sample aggregates from it.
//
// Controls: 1 prepares (sizes the kernel-mode side for the main buffer, nothing read yet), 2 starts
// the stream, 3 stops it, 4 releases the preparation; any other: -50256. Reads need a prepared
// stream (-50150).
#include "framework/streams/iBufferInputStream.h"
#include "framework/streams/tBufferInputStreamUserModeSettings.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVLMSRL100 {
class QV_FRAMEWORK_API tBufferInputStreamUserModeSupervisor final
    : public nQVMRL110::tSupervisorBase,
      public virtual nQVMSRL100::iBufferInputStreamPrimitiveSupervisor,
      public virtual nQVMSRL100::iBufferInputStream {
 public:
  QV_INTERFACE(nQVLMSRL100::tBufferInputStreamUserModeSupervisor)
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  nQVMSRL100::iBufferInputStream* getStream(nQVMDBG100::tStatus2& status) override;
  u32 read(u32 position, u32 aggregates, u32 offset, u32 flags, u32 timeout, nQVVXSL100::iWriteable2<u8>* writer,
           void* reserved, nQVMDBG100::tStatus2& status) override;

  bool isRunning() const { return running_; }

 private:
  const char* component() const override { return "qvlmsu"; }
  u32 kernelPrimitiveID_ = nQVMRL100::kNoPrimitiveID;
  u32 aggregateSize_ = 2;
  u32 mainBufferSize_ = 0;
  bool prepared_ = false;
  bool running_ = false;
};
}  // namespace nQVLMSRL100
