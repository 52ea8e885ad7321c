#pragma once
// The RPC server's question to a device's library: its network version and component name.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"
#include "framework/pal/tBasicString.h"

namespace nQVVXRPCServer100 {
class QV_FRAMEWORK_API iNetworkVersion : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVVXRPCServer100::iNetworkVersion)
  ~iNetworkVersion() override = default;
  virtual void getVersion(u32& version, nQVMDBG100::tStatus2& status) = 0;
  // The version the other side must at least speak.
  virtual void getCompatibleVersion(u32& version, nQVMDBG100::tStatus2& status) = 0;
  virtual void getComponentName(nQVPAL100::tString& name, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVVXRPCServer100
