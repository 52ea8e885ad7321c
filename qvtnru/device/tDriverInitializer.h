#pragma once
// The device initializer: asks the lower driver whether the device is simulated and, for a real
// device, stores its device information in the configuration store and checks (and upgrades) the
// calibration layout of its EEPROM. It keeps no state between calls.
#include "framework/mrl/iDriverInitializer.h"
#include "framework/orb/tClass.h"

namespace nQVTNR100 {
inline constexpr u32 kConfigurationFlags = 64;

class tDriverInitializer : public virtual nQVMRL100::iDriverInitializer {
 public:
  QV_CLASS(nQVTNR100::tDriverInitializer)
  ~tDriverInitializer() override = default;

  virtual void storeDeviceInformation(nQVMRL100::tDriverProxy& proxy, nQVMDBG100::tStatus2& status);
  virtual void checkEEPROM(nQVMRL100::tDriverProxy& proxy, nQVMDBG100::tStatus2& status);
  void initialize(nQVMRL100::tDriverProxy& proxy, nQVMDBG100::tStatus2& status) override;
};

// Gives back the reference to the configuration object that the first bring-up of the process
// keeps; run when the library unloads, as nothing can give it back afterwards.
void releasePinnedConfiguration();
}  // namespace nQVTNR100
