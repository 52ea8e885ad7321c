#pragma once
// Reading carriers and modules from the configuration store.
#include "framework/hwcf/tKCMConfiguration.h"
#include "framework/hwcf/tMHWConfiguration.h"
#include "framework/store/tPrdRef.h"

namespace nQVTNX100 {
inline constexpr u32 kCarrierKS5645 = 1146;
inline constexpr u32 kCarrierKS5650 = 28926;
inline constexpr u32 kCarrierKCM68 = 29129;
inline constexpr u32 kModuleAIFT41 = 1198;
inline constexpr u32 kModuleFV41 = 1204;
inline constexpr u32 kStackedModule = 2;  // capability bit: stacked on the module below
inline constexpr i32 kStatusStoreObjectMissing = -50004;
inline constexpr i32 kStatusUnknownCarrier = -213704;

inline bool isLP4X(u32 moduleType) {
  return moduleType == 1208 || moduleType == 1209 || moduleType == 1210 || moduleType == 1212;
}

// False after raising a failed call's code (0x80040309: -50401); true when it succeeded.
bool storeCall(nPRD::HRESULT hr, nQVMDBG100::tStatus2& status);
// The store object of `guid`; -50004 without a store or when none comes back.
nPRD::IprdObjectEZPtr storeObject(nPRD::IprdStorage* store, const nQVORB100::tGUID& guid,
                                  nQVMDBG100::tStatus2& status);
// Whether the object is of `kind` by queryKind(1): answers other than `notOfKind` count.
bool isOfKind(const nPRD::IprdObjectEZPtr& object, const nQVORB100::tGUID& kind, u32 notOfKind,
              nQVMDBG100::tStatus2& status);
inline bool isModule(const nPRD::IprdObjectEZPtr& object, nQVMDBG100::tStatus2& status) {
  return isOfKind(object, nQVMHWCF100::kKindKCMModule, 0, status);
}
// The capability mask of the module object's associated device; -50004 when it has none.
u32 moduleCapabilities(nQVMHWCF100::tKCMConfiguration& kcm, const nPRD::IprdObjectEZPtr& module,
                       nQVMDBG100::tStatus2& status);
// The product number of the carrier's product object; 0 under an error.
u32 carrierProductNumber(nQVMHWCF100::tMHWConfiguration& configuration, const nQVORB100::tGUID& carrier,
                         nQVMDBG100::tStatus2& status);
// A u32 property; 0 under an error.
u32 storeU32(const nPRD::IprdObjectEZPtr& object, u32 id, nQVMDBG100::tStatus2& status);
}  // namespace nQVTNX100
