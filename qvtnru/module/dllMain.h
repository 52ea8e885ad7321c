#pragma once
// Module entry: the platform's loader notifications turned into module phases.
#include "framework/pal/tTypes.h"

extern "C" QV_EXPORT tBoolean DllMain(void* module, u32 reason, void* reserved);
extern "C" QV_EXPORT i32 ssMain(u32 phase);

namespace nQVTNR100 {
inline constexpr const char* kModuleName = "qvtnru.dll";
extern const char kBuildIdentification[];
}  // namespace nQVTNR100
