/*
 * Builds and copies a status description that holds a device GUID twice: as a member and as a
 * report item.
 */
#include "framework/mrl/tStatus2DescriptionDeviceGUID.h"

#include "framework/dbg/reportables.h"

namespace nQVMRL110 {
tStatus2DescriptionDeviceGUID::tStatus2DescriptionDeviceGUID(const nQVORB100::tGUID& device,
                                                             nQVMDBG100::tStatus2& status)
    : device_(device) {
  addReportItem(kDeviceGUIDReportItemKey, nQVMDBG100::tGUIDReportable(device, status), status);
}

// The virtual bases are constructed afresh, since the most derived class must do it; the report
// items come with the tStatus2Description copy.
tStatus2DescriptionDeviceGUID::tStatus2DescriptionDeviceGUID(const tStatus2DescriptionDeviceGUID& other)
    : nQVORB100::tObject(), nQVORB100::iCloneable(), nQVMDBG100::tStatus2Description(other), device_(other.device_) {}

nQVMDBG100::iStatus2Description* tStatus2DescriptionDeviceGUID::cloneDescription() const {
  return new tStatus2DescriptionDeviceGUID(*this);
}
}  // namespace nQVMRL110
