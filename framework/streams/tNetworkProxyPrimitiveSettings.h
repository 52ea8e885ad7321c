#pragma once
// Settings of the two ends of a stream pipeline between two hosts: the dispatcher on the device's
// host and the proxy on the caller's (environment 1, 10), linked by the dispatcher name. The
// in-process runtime layer reaches no other host, so no supervisor of these classes runs here.
#include "framework/streams/tStreamSettings.h"

namespace nQVMSRL100 {
class QV_FRAMEWORK_API tNetworkProxyPrimitiveSettings final
    : public nQVLMSRL100::tStreamSettings<tNetworkProxyPrimitiveSettings> {
 public:
  QV_INTERFACE(nQVMSRL100::tNetworkProxyPrimitiveSettings)
  static const char* getBufferInputStreamNetworkProxyPrimitiveSupervisorClassName() {
    return "nQVMSRL100::tBufferInputStreamNetworkProxyPrimitiveSupervisor";
  }
  static const char* getBufferInputStreamNetworkDispatcherPrimitiveSupervisorClassName() {
    return "nQVMSRL100::tBufferInputStreamNetworkDispatcherPrimitiveSupervisor";
  }
  static const char* getOutputStreamNetworkProxyPrimitiveSupervisorClassName() {
    return "nQVMSRL100::tOutputStreamNetworkProxyPrimitiveSupervisor";
  }
  static const char* getOutputStreamNetworkDispatcherPrimitiveSupervisorClassName() {
    return "nQVMSRL100::tOutputStreamNetworkDispatcherPrimitiveSupervisor";
  }
  const char* getSupervisorClassName() const override { return getOutputStreamNetworkProxyPrimitiveSupervisorClassName(); }

  void setDispatcherName(const char* name, nQVMDBG100::tStatus2& s) { set(dispatcherName, name, s); }
  void setHostName(const char* name, nQVMDBG100::tStatus2& s) { set(hostName, name, s); }
  void setRawDataWidth(u32 bytes, nQVMDBG100::tStatus2& s) { set(rawDataWidth, bytes, s); }
  void setRuntimeLinkedStreamPrimitiveID(u32 id, nQVMDBG100::tStatus2& s) { set(linkedStreamPrimitiveID, id, s); }
  bool failed() const { return dispatcherName.failed() || hostName.failed(); }

  template <class S, class F>
  static void visitFields(S& self, F& field) {
    field(self.linkedStreamPrimitiveID);
    field(self.rawDataWidth);
    field(self.dispatcherName);
    field(self.hostName);
  }

  u32 linkedStreamPrimitiveID = nQVMRL100::kNoPrimitiveID;
  u32 rawDataWidth = 0;
  nQVPAL100::tString dispatcherName;
  nQVPAL100::tString hostName;
};
}  // namespace nQVMSRL100
