#pragma once
// The user-mode end of an output-stream pipeline: the stream writers write to, which reaches the
// committed dispatcher of its dispatcher name (-50004 while there is none). No controls: -50256.
#include "framework/streams/iOutputStreamPrimitiveSupervisor.h"
#include "framework/streams/tUserKernelProxyPrimitiveSettings.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVLMSRL100 {
class QV_FRAMEWORK_API tOutputStreamProxyPrimitiveSupervisor final
    : public nQVMRL110::tSupervisorBase,
      public virtual nQVMSRL100::iOutputStreamPrimitiveSupervisor,
      public virtual nQVMSRL100::iOutputStream {
 public:
  QV_INTERFACE(nQVLMSRL100::tOutputStreamProxyPrimitiveSupervisor)
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  nQVMSRL100::iOutputStream* getStream(nQVMDBG100::tStatus2& status) override;
  u32 write(u32 count, u32 channelCount, const void* data, const void* tags, nQVMDBG100::tStatus2& status) override;

 private:
  const char* component() const override { return "qvlmsu"; }
  nQVPAL100::tString name_;
};
}  // namespace nQVLMSRL100
