#pragma once
// Settings of the kernel-mode side of a buffered output stream, which feeds the device FIFO.
#include "framework/streams/tStreamSettings.h"

namespace nQVLMSRL100 {
class QV_FRAMEWORK_API tBufferOutputStreamKernelModeSettings final
    : public tStreamSettings<tBufferOutputStreamKernelModeSettings> {
 public:
  QV_INTERFACE(nQVLMSRL100::tBufferOutputStreamKernelModeSettings)
  static constexpr const char* kSupervisorClass = "nQVLMSRL100::tBufferOutputStreamKernelModeSupervisor";
  const char* getSupervisorClassName() const override { return kSupervisorClass; }

  void setAccessorDeployment(u32 v, nQVMDBG100::tStatus2& s) {
    if (s.isFatal()) return;
    accessorDeployment = v;
    changed = 1;
  }
  // Non-zero when the stream's links must be rebuilt; this side has no links of its own.
  u32 requiresModifiedLinks() const { return 0; }
  void acceptChanges(nQVMDBG100::tStatus2& s) { set(changed, 0, s); }
  bool hasUnacceptedChanges() const { return changed != 0; }
  bool failed() const { return false; }

  template <class S, class F>
  static void visitFields(S& self, F& field) {
    field(self.accessorDeployment);
  }

  u32 accessorDeployment = 1;
  u32 changed = 0;  // not serialised
};
}  // namespace nQVLMSRL100
