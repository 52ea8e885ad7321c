#pragma once
// The library's answer to the RPC server: its current version and the component name "VA-DAD".
// One static instance, built at start-up, serves every device.
#include "framework/orb/iNetworkVersion.h"
#include "framework/orb/tClass.h"

namespace nQVTNR100 {
inline constexpr const char* kNetworkComponentName = "VA-DAD";

class tNetworkVersion : public virtual nQVVXRPCServer100::iNetworkVersion {
 public:
  QV_CLASS(nQVTNR100::tNetworkVersion)
  ~tNetworkVersion() override = default;

  void getVersion(u32& version, nQVMDBG100::tStatus2& status) override;
  void getCompatibleVersion(u32& version, nQVMDBG100::tStatus2& status) override;
  void getComponentName(nQVPAL100::tString& name, nQVMDBG100::tStatus2& status) override;
};

// The static instance (built and destroyed by the start-up table).
void constructNetworkVersion();
void destroyNetworkVersion();
tNetworkVersion& networkVersion();
}  // namespace nQVTNR100
