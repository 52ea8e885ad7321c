#pragma once
// Settings of the two ends of an output-stream pipeline on one host: the dispatcher (kernel mode),
// which hands what it receives to the stream primitive it is linked to, and the proxy (user mode),
// which writers write to and which reaches the dispatcher of the same name.
#include "framework/streams/tStreamSettings.h"

namespace nQVLMSRL100 {
class QV_FRAMEWORK_API tUserKernelProxyPrimitiveSettings final
    : public tStreamSettings<tUserKernelProxyPrimitiveSettings> {
 public:
  QV_INTERFACE(nQVLMSRL100::tUserKernelProxyPrimitiveSettings)
  static const char* getOutputStreamDispatcherPrimitiveSupervisorClassName() {
    return "nQVLMSRL100::tOutputStreamDispatcherPrimitiveSupervisor";
  }
  static const char* getOutputStreamProxyPrimitiveSupervisorClassName() {
    return "nQVLMSRL100::tOutputStreamProxyPrimitiveSupervisor";
  }
  // The class that serves the record on its own: the proxy's.
  const char* getSupervisorClassName() const override { return getOutputStreamProxyPrimitiveSupervisorClassName(); }

  void setRuntimeLinkedStreamPrimitiveID(u32 id, nQVMDBG100::tStatus2& s) { set(linkedStreamPrimitiveID, id, s); }
  void setDispatcherName(const char* name, nQVMDBG100::tStatus2& s) { set(dispatcherName, name, s); }
  bool failed() const { return dispatcherName.failed(); }

  template <class S, class F>
  static void visitFields(S& self, F& field) {
    field(self.linkedStreamPrimitiveID);
    field(self.dispatcherName);
  }

  u32 linkedStreamPrimitiveID = nQVMRL100::kNoPrimitiveID;
  nQVPAL100::tString dispatcherName;
};
}  // namespace nQVLMSRL100
