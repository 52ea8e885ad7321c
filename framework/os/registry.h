#pragma once
// The registry: keys of values under HKEY_LOCAL_MACHINE, kept in memory for the process, in two
// views. A plain open sees the default view; KEY_WOW64_64KEY selects the 64-bit view, which holds
// keys of its own. Queries copy a value's bytes as stored: a string written without a terminating
// NUL comes back without one, and a value larger than the caller's buffer answers ERROR_MORE_DATA.
#include "framework/pal/tTypes.h"

namespace nQVOS {
using tRegKey = u64;  // 0 and all ones are never valid handles
constexpr tRegKey kHKeyLocalMachine = 0x80000002u;

// Access rights and view flags.
constexpr u32 kKeyQueryValue = 0x0001;
constexpr u32 kKeySetValue = 0x0002;
constexpr u32 kKeyCreateSubKey = 0x0004;
constexpr u32 kKeyRead = 0x20019;
constexpr u32 kKeyWrite = 0x20006;
constexpr u32 kKeyWow64_64Key = 0x0100;
constexpr u32 kKeyWow64_32Key = 0x0200;

// Value types.
constexpr u32 kRegSz = 1;
constexpr u32 kRegBinary = 3;
constexpr u32 kRegDword = 4;
constexpr u32 kRegQword = 11;

// Results.
constexpr i32 kErrorSuccess = 0;
constexpr i32 kErrorFileNotFound = 2;
constexpr i32 kErrorAccessDenied = 5;
constexpr i32 kErrorInvalidHandle = 6;
constexpr i32 kErrorInvalidData = 13;
constexpr i32 kErrorInvalidParameter = 87;
constexpr i32 kErrorMoreData = 234;

// RegOpenKeyExW: the key must exist. A handle opened from another inherits its view.
QV_FRAMEWORK_API i32 regOpenKeyEx(tRegKey root, const char16_t* subKey, u32 options, u32 access, tRegKey* result);
// RegCreateKeyExW: opens the key, creating it and its parents when missing.
QV_FRAMEWORK_API i32 regCreateKeyEx(tRegKey root, const char16_t* subKey, u32 access, tRegKey* result);
QV_FRAMEWORK_API i32 regCloseKey(tRegKey key);

// RegQueryValueExW: `type` and `data` may be null. On entry *size is the buffer's size in bytes; on
// return the value's size (also with ERROR_MORE_DATA, when nothing is copied).
QV_FRAMEWORK_API i32 regQueryValueExW(tRegKey key, const char16_t* name, u32* type, u8* data, u32* size);
// RegQueryValueExA: the same, with the name and string values in the default code page.
QV_FRAMEWORK_API i32 regQueryValueExA(tRegKey key, const char* name, u32* type, u8* data, u32* size);

QV_FRAMEWORK_API i32 regSetValueEx(tRegKey key, const char16_t* name, u32 type, const void* data, u32 size);
QV_FRAMEWORK_API i32 regDeleteValue(tRegKey key, const char16_t* name);
// Deletes the key with its subkeys and values, in the view that `access` selects.
QV_FRAMEWORK_API i32 regDeleteTree(tRegKey root, const char16_t* subKey, u32 access);

// Fault injection: opening the key (in the view `access` selects) answers ERROR_ACCESS_DENIED.
QV_FRAMEWORK_API void regDenyAccess(tRegKey root, const char16_t* subKey, u32 access, bool deny);
// Empties both views and closes every handle.
QV_FRAMEWORK_API void regClear();
QV_FRAMEWORK_API u32 regOpenHandleCount();

// A string value with its terminating NUL.
QV_FRAMEWORK_API i32 regSetString(tRegKey key, const char16_t* name, const char16_t* text);
QV_FRAMEWORK_API i32 regSetDword(tRegKey key, const char16_t* name, u32 value);
}  // namespace nQVOS
