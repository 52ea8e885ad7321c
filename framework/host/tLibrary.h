#pragma once
// The host's handle on libqvtnru.so: loaded through the loader stand-in, with typed access to its
// exports.
#include <string>

#include "framework/os/loader.h"
#include "framework/pal/tSSVersion.h"

namespace nQVMHST100 {
class tLibrary {
 public:
  tLibrary() = default;
  ~tLibrary() { unload(); }
  tLibrary(const tLibrary&) = delete;
  tLibrary& operator=(const tLibrary&) = delete;

  // Loads the library from runtimeLibraryPath() (framework/host/installLocations.h). False with
  // error() on failure.
  bool load();
  void unload();
  bool loaded() const { return module_ != nullptr; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }
  // "cannot load PATH: ERROR", the line a failed load is reported with.
  std::string failure() const { return "cannot load " + path_ + ": " + error_; }

  template <class F>
  F symbol(const char* name) const {
    return reinterpret_cast<F>(nQVOS::getProcAddress(module_, name));
  }
  tSSVersion currentVersion() const;
  tSSVersion oldestCompatibleVersion() const;
  // compareVersion for [oldest, newest]; the resulting status.
  i32 compareVersion(u32 newest, u32 oldest, const char* component) const;

 private:
  nQVOS::tModule* module_ = nullptr;
  std::string error_;
  std::string path_;
};

}  // namespace nQVMHST100
