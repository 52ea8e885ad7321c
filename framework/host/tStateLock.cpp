/*
 * Lets one process at a time claim a state directory by holding an exclusive flock on a file
 * inside it. acquire checks the directory, opens and checks the lock file, takes the lock, writes
 * its own process ID there and then clears leftover temporaries. The descriptor in fd_ carries the
 * lock, so it stays open until the destructor closes it.
 */
#include "framework/host/tStateLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "emulator/tEEPROMImage.h"

namespace nQVMHST100 {
namespace {
// The process ID the lock file holds; 0 when it holds none.
long holderOf(int fd) {
  // One byte stays unread so that strtol finds a terminating zero.
  char text[24] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  return n > 0 ? std::strtol(text, nullptr, 10) : 0;
}
}  // namespace

tStateLock::~tStateLock() {
  if (fd_ >= 0) ::close(fd_);
}

tStateLock::eResult tStateLock::acquire(const std::string& directory, std::string& failure) {
  struct stat st {};
  if (::stat(directory.c_str(), &st) != 0) {
    failure = "the state directory " + directory +
              (errno == ENOENT ? " does not exist" : std::string(" cannot be reached: ") + std::strerror(errno));
    return eResult::kUnusable;
  }
  if (!S_ISDIR(st.st_mode)) {
    failure = "the state directory " + directory + " is not a directory";
    return eResult::kUnusable;
  }
  if (::access(directory.c_str(), W_OK | X_OK) != 0) {
    failure = "the state directory " + directory + " is not writable: " + std::strerror(errno);
    return eResult::kUnusable;
  }
  const std::string path = directory + "/" + kFileName;
  // O_NOFOLLOW refuses a symbolic link in the file's place. O_CLOEXEC keeps the descriptor out of
  // programs the holder starts, which would otherwise keep the lock alive after the holder ends.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    failure = "cannot lock the state directory " + directory + ": " +
              (fd_ < 0 ? std::strerror(errno) : path + " is not a regular file");
    return eResult::kFailed;
  }
  if ((st.st_mode & 077) != 0) ::fchmod(fd_, st.st_mode & 0600);
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // Saved now, because reading the holder's ID may change errno.
    const int error = errno;
    const long holder = holderOf(fd_);
    // The parent holds the lock, so this process may work under it without a lock of its own.
    if (error == EWOULDBLOCK && holder != 0 && holder == static_cast<long>(::getppid())) return eResult::kHeld;
    ::close(fd_);
    fd_ = -1;
    if (error != EWOULDBLOCK) {
      failure = "cannot lock the state directory " + directory + ": " + std::strerror(error);
      return eResult::kFailed;
    }
    failure = "the state directory " + directory + " is in use by another host" +
              (holder ? " (travex, pid " + std::to_string(holder) + ")" : std::string()) +
              "; wait for it to finish or give another --state";
    return eResult::kInUse;
  }
  const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
  // Emptied first, so that nothing of a longer, older ID stays behind.
  if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    failure = "cannot write " + path + ": " + std::strerror(errno);
    return eResult::kFailed;
  }
  // No other host writes here now: what a killed one left half-written goes.
  nTarnEmu::tEEPROMImage::removeStrayTemporaries(directory);
  return eResult::kHeld;
}
}  // namespace nQVMHST100
