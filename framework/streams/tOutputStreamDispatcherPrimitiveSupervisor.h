#pragma once
// The kernel-mode end of an output-stream pipeline: from commit to uncommit it is known by its
// dispatcher name, and it hands what proxies of that name write to the stream primitive it is
// linked to (a supervisor of the same runtime that is an output stream).
//
// A name another committed dispatcher holds: -50003 at commit. No controls: -50256. The proxy of
// the pipeline is tOutputStreamProxyPrimitiveSupervisor.
#include "framework/streams/iOutputStream.h"
#include "framework/streams/tUserKernelProxyPrimitiveSettings.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVLMSRL100 {
class QV_FRAMEWORK_API tOutputStreamDispatcherPrimitiveSupervisor final : public nQVMRL110::tSupervisorBase {
 public:
  QV_INTERFACE(nQVLMSRL100::tOutputStreamDispatcherPrimitiveSupervisor)
  ~tOutputStreamDispatcherPrimitiveSupervisor() override;
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;

  // Writes through the dispatcher of that name; -50004 when no committed dispatcher has it.
  static u32 dispatch(const nQVPAL100::tString& name, u32 count, u32 channelCount, const void* data,
                      const void* tags, nQVMDBG100::tStatus2& status);

 private:
  const char* component() const override { return "qvlmsu"; }
  u32 forward(u32 count, u32 channelCount, const void* data, const void* tags, nQVMDBG100::tStatus2& status);
  void withdraw();
  nQVPAL100::tString name_;
  u32 linked_ = nQVMRL100::kNoPrimitiveID;
  bool known_ = false;
};

}  // namespace nQVLMSRL100
