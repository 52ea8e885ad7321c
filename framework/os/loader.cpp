/*
 * Wraps the dlopen family in two kinds of library handle. loadLibrary returns a tModule whose
 * DllMain is told of attach and detach, and freeLibrary ends it; loadLibraryEx returns the bare
 * dlopen handle, which unloadLibrary closes without any notice. Separately, an address can be
 * traced back to the file it was loaded from.
 */
#include "framework/os/loader.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <string>

#include "framework/os/codePage.h"
#include "framework/pal/memory.h"

namespace nQVOS {
namespace {
std::atomic<bool> gFailFileName{false};
}

tModule* loadLibrary(const char* path, const char** error) {
  // RTLD_NOW resolves every symbol here, so a missing one fails the load and not a later call.
  // RTLD_LOCAL keeps the library's symbols out of the lookup for libraries loaded later.
  void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    // This text belongs to the dynamic linker and may be overwritten by its next calls, so copy it
    // if it must last.
    if (error) *error = dlerror();
    return nullptr;
  }
  auto entry = reinterpret_cast<tDllMain>(dlsym(h, "DllMain"));
  if (!entry) {
    if (error) *error = "no DllMain export";
    dlclose(h);
    return nullptr;
  }
  if (!entry(h, kProcessAttach, nullptr)) {
    entry(h, kProcessDetach, nullptr);
    dlclose(h);
    if (error) *error = "process attach failed";
    return nullptr;
  }
  void* mem = nQVPAL100::memAllocate(sizeof(tModule), nullptr);
  if (!mem) {
    // The attach already succeeded, so it is undone in full before the failure is reported.
    entry(h, kProcessDetach, nullptr);
    dlclose(h);
    if (error) *error = "out of memory (status -50352)";
    return nullptr;
  }
  return new (mem) tModule{h, entry};
}

void freeLibrary(tModule* module) {
  if (!module) return;
  // The entry point lies inside the library, so it must run before dlclose can unmap it.
  module->entry(module->handle, kProcessDetach, nullptr);
  dlclose(module->handle);
  nQVPAL100::memFree(module);
}

tBoolean notifyThreadAttach(tModule* module) { return module ? module->entry(module->handle, kThreadAttach, nullptr) : 0; }
tBoolean notifyThreadDetach(tModule* module) { return module ? module->entry(module->handle, kThreadDetach, nullptr) : 0; }

void* getProcAddress(tModule* module, const char* symbol) { return module ? dlsym(module->handle, symbol) : nullptr; }

void* loadLibraryEx(const char16_t* path, u32) {
  if (!path || !*path) return nullptr;
  // The count includes the terminating NUL, and the second call must return the same count.
  const i32 n = wideCharToMultiByte(kCodePageDefault, 0, path, -1, nullptr, 0);
  if (n <= 0) return nullptr;
  // The platform's own call: it takes no memory from the platform allocator.
  std::string narrow(static_cast<std::size_t>(n), '\0');
  if (wideCharToMultiByte(kCodePageDefault, 0, path, -1, narrow.data(), n) != n) return nullptr;
  return dlopen(narrow.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* getLibrarySymbol(void* library, const char* symbol) { return library && symbol ? dlsym(library, symbol) : nullptr; }

void unloadLibrary(void* library) {
  if (library) dlclose(library);
}

u32 getModuleFileName(const void* address, char* buffer, u32 size) {
  if (gFailFileName.load() || !buffer || size == 0) return 0;
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return 0;
  std::size_t n = std::strlen(info.dli_fname);
  // A long name is cut to fit: with size 5, "/lib/a.so" gives "/lib" and returns 4. A result of
  // size - 1 may therefore be a cut name.
  if (n >= size) n = size - 1;
  std::memcpy(buffer, info.dli_fname, n);
  buffer[n] = '\0';
  return static_cast<u32>(n);
}

void failModuleFileName(bool fail) { gFailFileName.store(fail); }
}  // namespace nQVOS
