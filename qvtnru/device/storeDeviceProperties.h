#pragma once
// Writing a device's information words into its device-storage properties 0x58C0000C to
// 0x58C00013 of the configuration store.
#include "framework/dbg/tStatus2.h"
#include "framework/store/IprdStorage.h"
#include "qvtnru/runtime/lowerDriverControls.h"

namespace nQVTNR100 {
inline constexpr u32 kFirstDeviceInformationProperty = 0x58C0000C;
inline constexpr u32 kDeviceStorageSelector = 0x20C0001A;
inline constexpr nQVORB100::tGUID kDeviceStorageCapability{
    0x63BE28DF, 0x865B, 0x3A3C, {0xC5, 0xC2, 0xDB, 0x8B, 0x87, 0x2D, 0x1D, 0xCC}};
inline constexpr i32 kStatusStoreNotFound = -50401;

// Finds the device by the GUID of `info` in the configuration object, its device-storage capability
// and storage, and sets the eight properties in order, stopping at the first failure; once all are
// set the closing call runs. A device without the capability, or a capability without storage,
// stores nothing and reports nothing. Store failures: 0x80040309 gives -50401, any other negative
// code is the status code.
void storeDeviceProperties(nPRD::IprdStorage& configuration, const tDeviceInformation& info,
                           nQVMDBG100::tStatus2& status);
}  // namespace nQVTNR100
