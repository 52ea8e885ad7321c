/*
 * Derives the run-time paths from where the dynamic linker has libtravex.so loaded, falling back
 * to bare relative names when that folder is unknown.
 */
#include "framework/host/installLocations.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>

namespace nQVMHST100 {
std::string frameworkDirectory() {
  // RTLD_NOLOAD only finds a copy already loaded, so asking for the folder never loads the
  // library.
  void* self = ::dlopen("libtravex.so", RTLD_LAZY | RTLD_NOLOAD);
  if (!self) return {};
  std::string path;
  link_map* map = nullptr;
  if (::dlinfo(self, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) path = map->l_name;
  ::dlclose(self);
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string runtimeLibraryPath() {
  if (const char* p = std::getenv(kRuntimeVariable); p && *p) return p;
  return frameworkDirectory() + "libqvtnru.so";
}

std::string storeDirectory() { return frameworkDirectory() + "prandel/"; }
}  // namespace nQVMHST100
