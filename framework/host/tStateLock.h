#pragma once
// A state directory held by one host at a time: the lock (flock) on its file travex.lock, which
// holds the holder's process ID, for as long as the holder lives. The holder's own children (a
// server that the holder starts on its directory) work in the directory under their parent's lock.
// Taking the lock removes the temporary files that a killed holder's EEPROM image writes left.
#include <string>

namespace nQVMHST100 {
class tStateLock {
 public:
  enum class eResult {
    kHeld,
    kUnusable,  // the directory is missing, no directory or not writable: a usage error
    kInUse,     // another host holds it
    kFailed,    // the lock file cannot be made or locked
  };
  static constexpr const char* kFileName = "travex.lock";

  tStateLock() = default;
  ~tStateLock();
  tStateLock(const tStateLock&) = delete;
  tStateLock& operator=(const tStateLock&) = delete;

  // Holds `directory`, or says why not in `failure` (naming the directory).
  eResult acquire(const std::string& directory, std::string& failure);

 private:
  int fd_ = -1;
};
}  // namespace nQVMHST100
