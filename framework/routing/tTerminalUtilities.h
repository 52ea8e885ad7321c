#pragma once
// The routing library's terminal utilities over the devices' topographies.
#include "framework/routing/iTerminalUtilities.h"
#include "framework/routing/tDeviceTopographies.h"
#include "framework/routing/terminalNameParts.h"

namespace nQVMRU220 {
class QV_FRAMEWORK_API tTerminalUtilities : public iTerminalUtilities {
 public:
  // With topographies of its own, held until the utilities go.
  tTerminalUtilities() : topographies_(&own_) {}
  // Over a holder that outlives the utilities.
  explicit tTerminalUtilities(tDeviceTopographies& topographies) : topographies_(&topographies) {}

  void qualifyName(const nQVORB100::tGUID& device, const nQVPAL100::tString& channel,
                   nQVTVXS100::tCaseInsensitiveBasicString& qualified, nQVMDBG100::tStatus2& status) override;
  void splitTerminalName(const nQVPAL100::tWString& name, const nQVORB100::tGUID& defaultDevice,
                         nQVORB100::tGUID& device, nQVPAL100::tString& terminal,
                         nQVMDBG100::tStatus2& status) override;
  void resolve(const nQVPAL100::tWString& name, const nQVORB100::tGUID* device,
               nQVTVXS100::tCaseInsensitiveBasicString& out, nQVMDBG100::tStatus2& status) override;
  u32 isSameTerminal(const nQVPAL100::tWString& a, const nQVPAL100::tWString& b, const nQVORB100::tGUID* device,
                     nQVMDBG100::tStatus2& status) override;

  tDeviceTopographies& topographies() { return *topographies_; }

 private:
  // Where a name leads: its device and, when the device's topography knows it, its terminal id.
  struct tLocated {
    bool onDevice = false;
    nQVORB100::tGUID device;
    u32 terminal = 0;  // 0: not a terminal of the device's topography
    const nQVMRU210::tTopographyInformation* topography = nullptr;
  };
  // False with the error in `status` only for failures other than a missing device or topography.
  bool locate(const tTerminalNameParts& parts, const nQVORB100::tGUID* device, tLocated& where,
              nQVMDBG100::tStatus2& status);

  tDeviceTopographies own_;
  tDeviceTopographies* topographies_;
};
}  // namespace nQVMRU220
