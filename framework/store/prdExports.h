#pragma once
// The functions the store's two libraries export by name, C linkage.
#include "framework/store/IprdStorage.h"

namespace nPRD {
// prd.dll
using tPrdInitialize = HRESULT (*)(u32 flags);  // opens the database (counted)
using tPrdFinalize = HRESULT (*)();             // gives back one initialize
// The configuration object (the store) into *object, with one reference for the caller.
using tPrdGetConfiguration = HRESULT (*)(u64 context, u32 flags, IprdStorage** object);

// prdutils.dll: texts are allocated by the library and given back with prdFree.
using tPrdU32ToString = HRESULT (*)(u32 value, char16_t** text);
using tPrdGuidToString = HRESULT (*)(const nQVORB100::tGUID* guid, char16_t** text);
using tPrdGuidFromString = HRESULT (*)(const char16_t* text, nQVORB100::tGUID* guid);
using tPrdFree = void (*)(void* text);

// The registry key of the configuration utility (under HKEY_LOCAL_MACHINE) and the value that
// names the store's database file (":memory:" when absent).
inline constexpr const char16_t* kRegistryKey = u"Software\\Quorvane\\Prandel";
inline constexpr const char16_t* kDatabasePathValue = u"DatabasePath";
}  // namespace nPRD
