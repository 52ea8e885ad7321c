#pragma once
// Reading a 32-bit device property from the configuration store.
#include "framework/dbg/tStatus2.h"
#include "framework/store/tPrdRef.h"

namespace nQVTNR100 {
constexpr u32 kPropertyProductID = 0x58C00010;

// The property's value through the holder's object; 0 when nothing was read. No object stores
// -50004 (an error already there stays); with an error in `code` nothing is read; a failing read
// overwrites `code`: 0x80040309 with -50401, any other failure with its HRESULT.
u32 getDeviceU32Property(const nPRD::tPrdRef<nPRD::IprdObject>& holder, u32 property, i32& code);
// The same on a status (plain stores, no source location).
u32 getDeviceU32Property(const nPRD::tPrdRef<nPRD::IprdObject>& holder, u32 property, nQVMDBG100::tStatus2& status);
}  // namespace nQVTNR100
