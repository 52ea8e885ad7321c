#pragma once
// Numeric parameters of a driver, by driver name and value name.
#include "framework/dbg/tStatus2.h"

namespace nQVMRTB100 {
class iGlobalDriverParametersDataProvider {
 public:
  // True when the value exists and is a 32-bit number; *data then holds it.
  virtual bool getDriverParameter(const char* driverName, const char16_t* valueName, u32* data,
                                  nQVMDBG100::tStatus2& status) const = 0;

 protected:
  // Providers are static objects, never deleted through the interface.
  ~iGlobalDriverParametersDataProvider() = default;
};
}  // namespace nQVMRTB100
