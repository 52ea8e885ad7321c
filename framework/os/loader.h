#pragma once
// Dynamic-library loader: dlopen, then process attach delivered to the exported DllMain; process
// detach before dlclose. A failed attach is followed at once by detach and the unload.
#include "framework/pal/tTypes.h"

namespace nQVOS {
constexpr u32 kProcessDetach = 0;
constexpr u32 kProcessAttach = 1;
constexpr u32 kThreadAttach = 2;
constexpr u32 kThreadDetach = 3;

using tDllMain = tBoolean (*)(void* module, u32 reason, void* reserved);

struct tModule {
  void* handle;
  tDllMain entry;
};

// Loads `path` and delivers process attach. Null on failure; *error (if given) then holds the text.
QV_FRAMEWORK_API tModule* loadLibrary(const char* path, const char** error = nullptr);
// Delivers process detach, then unloads.
QV_FRAMEWORK_API void freeLibrary(tModule* module);
// Thread notifications, delivered by the framework's own threads.
QV_FRAMEWORK_API tBoolean notifyThreadAttach(tModule* module);
QV_FRAMEWORK_API tBoolean notifyThreadDetach(tModule* module);
QV_FRAMEWORK_API void* getProcAddress(tModule* module, const char* symbol);

// File name of the module that contains `address`; length copied, 0 on failure.
QV_FRAMEWORK_API u32 getModuleFileName(const void* address, char* buffer, u32 size);
QV_FRAMEWORK_API void failModuleFileName(bool fail);  // fault injection
}  // namespace nQVOS
