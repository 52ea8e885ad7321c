#pragma once
// The hardware configuration's capability lookup on a device object of the configuration store.
#include "framework/dbg/tStatus2.h"
#include "framework/store/IprdStorage.h"

namespace nQVMHWCF100 {
// 1 when `device` has a capability of kind `clsid`, its reference (the caller's to release) in
// *capability; 0 when it has none. A null device raises -50004; a failing store raises its code.
QV_FRAMEWORK_API u32 getCapabilityByCLSID(nPRD::IprdObject* device, const nQVORB100::tGUID& clsid,
                                          nPRD::IprdObject** capability, nQVMDBG100::tStatus2& status);
}  // namespace nQVMHWCF100
