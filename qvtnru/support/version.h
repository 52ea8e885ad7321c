#pragma once
// Version functions through which other components check that this library's range fits theirs.
#include "framework/pal/tSSVersion.h"

namespace nQVTNR100 {
inline constexpr u32 kCurrentVersion = 0x1300C000;
inline constexpr u32 kOldestCompatibleVersion = 0x02004000;

QV_EXPORT tSSVersion getCurrentVersion(i32& status);
QV_EXPORT tSSVersion getOldestCompatibleVersion(i32& status);
QV_EXPORT void compareVersion(const tSSVersion& newest, const tSSVersion& oldest, i32& status, const char* component);
}  // namespace nQVTNR100
