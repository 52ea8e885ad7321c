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

// LoadLibraryExW for a plain library (no entry point is called): the path is UTF-16, converted to
// the default code page. Null when it does not load. `flags` is kept for the platform's search
// rules (LOAD_WITH_ALTERED_SEARCH_PATH); a path is always taken as given.
constexpr u32 kLoadWithAlteredSearchPath = 8;
QV_FRAMEWORK_API void* loadLibraryEx(const char16_t* path, u32 flags);
QV_FRAMEWORK_API void* getLibrarySymbol(void* library, const char* symbol);
QV_FRAMEWORK_API void unloadLibrary(void* library);

// File name of the module that contains `address`; length copied, 0 on failure.
QV_FRAMEWORK_API u32 getModuleFileName(const void* address, char* buffer, u32 size);
QV_FRAMEWORK_API void failModuleFileName(bool fail);  // fault injection
}  // namespace nQVOS
