#pragma once
// Lists the physical channels of a device, one record each.
#include "framework/hwcf/tMHWConfiguration.h"
#include "framework/hwcf/tPhysicalChannelInfo.h"
#include "framework/orb/tClass.h"

namespace nQVMHWCF100 {
class QV_FRAMEWORK_API iPhysicalChannelSupplier : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMHWCF100::iPhysicalChannelSupplier)
  ~iPhysicalChannelSupplier() override = default;
  // Appends a record per channel of `device` to `channels`; the records already there stay.
  virtual void enumerate(const nQVORB100::tGUID& device, tPhysicalChannelInfoList& channels,
                         tMHWConfiguration& configuration, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMHWCF100
