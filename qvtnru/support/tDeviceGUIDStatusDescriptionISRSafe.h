#pragma once
// Description of an error tied to a device, for the acquisition paths: building it never reports to
// the caller, whatever building the framework's device-GUID description reports.
#include "framework/mrl/tStatus2DescriptionDeviceGUID.h"

namespace nQVTNR100::nQVMORWEN_1_0 {
class tDeviceGUIDStatusDescriptionISRSafe : public nQVMRL110::tStatus2DescriptionDeviceGUID {
 public:
  QV_INTERFACE(nQVTNR100::nQVMORWEN_1_0::tDeviceGUIDStatusDescriptionISRSafe)
  explicit tDeviceGUIDStatusDescriptionISRSafe(const nQVORB100::tGUID& device)
      : tDeviceGUIDStatusDescriptionISRSafe(device, nQVMDBG100::tStatus2()) {}

 private:
  tDeviceGUIDStatusDescriptionISRSafe(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2&& dropped)
      : nQVMRL110::tStatus2DescriptionDeviceGUID(device, dropped) {}
};
}  // namespace nQVTNR100::nQVMORWEN_1_0
