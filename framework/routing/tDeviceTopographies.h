#pragma once
// Each device's topography. The hardware configuration keeps the device's routable registrar; the
// registrar names the topography class, which is created by name through the broker and held
// acquired until the holder lets it go (so its image is inflated once for all of a holder's uses).
#include <mutex>
#include <string_view>

#include "framework/dbg/tStatus2.h"
#include "framework/orb/tGUID.h"
#include "framework/routing/iReferenceCountingTopography.h"

namespace nQVMRU220 {
// The topography class that serves a routable registrar; null for a registrar without one.
QV_FRAMEWORK_API const char* topographyClassForRegistrar(std::string_view registrar);

class QV_FRAMEWORK_API tDeviceTopographies {
 public:
  tDeviceTopographies() = default;
  ~tDeviceTopographies() { releaseAll(); }
  tDeviceTopographies(const tDeviceTopographies&) = delete;
  tDeviceTopographies& operator=(const tDeviceTopographies&) = delete;

  // The information of the device's topography, acquired on first use and held. Null with -50004
  // for a device the hardware configuration lacks, -89105 when its registrar has no topography, or
  // the broker's or the topography's code (the topography is then let go again).
  const nQVMRU210::tTopographyInformation* forDevice(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status);
  // Releases and destroys every held topography.
  void releaseAll();

  static constexpr u32 kKindCount = 4;  // bus kinds, one topography class each; registrars may share one

 private:
  std::mutex lock_;
  nQVMRU230::iReferenceCountingTopography* held_[kKindCount] = {};
};
}  // namespace nQVMRU220
