#pragma once
// The driver runtime layer's description of an error tied to a device: the device GUID, also
// reported as item kDeviceGUIDReportItemKey.
#include "framework/dbg/tStatus2Description.h"

namespace nQVMRL110 {
inline constexpr i32 kDeviceGUIDReportItemKey = 1;

class QV_FRAMEWORK_API tStatus2DescriptionDeviceGUID : public nQVMDBG100::tStatus2Description {
 public:
  QV_CLASS(nQVMRL110::tStatus2DescriptionDeviceGUID)
  tStatus2DescriptionDeviceGUID(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status);
  tStatus2DescriptionDeviceGUID(const tStatus2DescriptionDeviceGUID& other);
  ~tStatus2DescriptionDeviceGUID() override = default;

  const nQVORB100::tGUID& getDeviceGUID() const { return device_; }
  // A copy of this class: the GUID and the report items.
  nQVMDBG100::iStatus2Description* cloneDescription() const override;

 private:
  nQVORB100::tGUID device_;
};
}  // namespace nQVMRL110
