#pragma once
// Driver parameters from the registry key of the driver's kernel service. A user-mode library and
// its kernel-mode companion share that key: a trailing lower-case 'u' or 'k' of the driver name is
// dropped, so "qvtnru" and "qvtnrk" both read the parameters of the service "qvtnrk".
#include "framework/os/registry.h"
#include "framework/pal/tBasicString.h"
#include "qvtnru/support/iGlobalDriverParametersDataProvider.h"

namespace nQVMRTB100 {
class tRegistryDriverParametersDataProvider final : public iGlobalDriverParametersDataProvider {
 public:
  constexpr tRegistryDriverParametersDataProvider(nQVOS::tRegKey root, const char16_t* prefix, const char16_t* suffix)
      : rootKey(root), keyPrefix(prefix), keySuffix(suffix) {}

  bool getDriverParameter(const char* driverName, const char16_t* valueName, u32* data,
                          nQVMDBG100::tStatus2& status) const override;
  // The path of the driver's parameters key below `rootKey`.
  void buildParametersKeyPath(const char* driverName, nQVPAL100::tWString& path, nQVMDBG100::tStatus2& status) const;

  const nQVOS::tRegKey rootKey;
  const char16_t* const keyPrefix;
  const char16_t* const keySuffix;
};

// The process-wide provider: constant data, built by no constructor.
extern const tRegistryDriverParametersDataProvider kRegistryDriverParametersDataProvider;
}  // namespace nQVMRTB100
