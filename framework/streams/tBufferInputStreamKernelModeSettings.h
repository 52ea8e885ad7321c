/*
 * Holds the two serialised fields of a kernel-mode buffer stream and a local mark that they were
 * set. Both setters raise the mark, and acceptChanges lowers it once the change has been dealt
 * with. The supervisor's applySettings reads the deployment field directly.
 */
#pragma once
// Settings of the kernel-mode side of a buffered input stream, which the transfer primitives fill.
#include "framework/streams/tStreamSettings.h"

namespace nQVLMSRL100 {
class QV_FRAMEWORK_API tBufferInputStreamKernelModeSettings final
    : public tStreamSettings<tBufferInputStreamKernelModeSettings> {
 public:
  QV_INTERFACE(nQVLMSRL100::tBufferInputStreamKernelModeSettings)
  static constexpr const char* kSupervisorClass = "nQVLMSRL100::tBufferInputStreamKernelModeSupervisor";
  const char* getSupervisorClassName() const override { return kSupervisorClass; }

  void setAccessorDeployment(u32 v, nQVMDBG100::tStatus2& s) {
    set(accessorDeployment, v, s);
    // The mark goes up even when the new value equals the old one, but not under a fatal status.
    if (s.isNotFatal()) changed = 1;
  }
  void setBufferUpdaterDispatcherName(const char* name, nQVMDBG100::tStatus2& s) {
    set(dispatcherName, name, s);
    if (s.isNotFatal()) changed = 1;
  }
  void acceptChanges(nQVMDBG100::tStatus2& s) { set(changed, 0, s); }
  bool hasUnacceptedChanges() const { return changed != 0; }
  bool failed() const { return dispatcherName.failed(); }

  // The order of the calls is the order in which a visitor meets the fields.
  template <class S, class F>
  static void visitFields(S& self, F& field) {
    field(self.accessorDeployment);
    field(self.dispatcherName);
  }

  u32 accessorDeployment = 1;
  nQVPAL100::tString dispatcherName;
  u32 changed = 0;  // not serialised
};
}  // namespace nQVLMSRL100
