/*
 * Turns the typed --state and --device texts into a locked directory and one board in it. Taking
 * the lock and finding the board are separate steps; hold runs them in that order and converts
 * either failure into a printed line and an exit code.
 */
#include "tools/travex/stateDirectory.h"

#include <dirent.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace nTravex {
int holdStateDirectory(nQVMHST100::tStateLock& lock, const char* command, const std::string& directory) {
  using tResult = nQVMHST100::tStateLock::eResult;
  std::string failure;
  const tResult held = lock.acquire(directory, failure);
  if (held == tResult::kHeld) return 0;
  std::fprintf(stderr, "travex %s: %s\n", command, failure.c_str());
  return held == tResult::kUnusable ? 2 : 1;
}

bool tStateBoardOptions::readable(std::string& error) const {
  if (directory.empty()) {
    error = "--state DIR is required";
    return false;
  }
  // Opening the directory is the whole test, so the handle is closed again at once.
  DIR* d = ::opendir(directory.c_str());
  if (!d) {
    error = "--state: cannot read " + directory + ": " + std::strerror(errno);
    return false;
  }
  ::closedir(d);
  return true;
}

bool tStateBoardOptions::find(std::string_view model, bool enter, nQVMHST100::tStateBoard& board,
                              std::string& error) const {
  std::optional<u32> number;
  if (!device.empty()) {
    u32 n = 0;
    // The number must use up the whole text: "3x" stops at the x, "-1" does not parse as unsigned,
    // 4294967296 overflows, and 0 is refused separately.
    const auto [at, ec] = std::from_chars(device.data(), device.data() + device.size(), n);
    if (ec != std::errc() || at != device.data() + device.size() || n == 0) {
      error = "--device: '" + device + "' is not a device number (1, 2, ...)";
      return false;
    }
    number = n;
  }
  // Checked before readable, whose message would ask for --state without mentioning the --device
  // that needs it.
  if (directory.empty() && number) {
    error = "--device: needs --state DIR (the directory whose board it names)";
    return false;
  }
  if (!readable(error)) return false;
  const std::optional<nQVMHST100::tStateBoard> found =
      enter ? nQVMHST100::findOrEnterStateBoard(directory, number, model, error)
            : nQVMHST100::findStateBoard(directory, number, model, error);
  if (!found) {
    error = (number ? "--device: " : "--state: ") + error + " ('travex devices --state " + directory +
            "' lists its boards)";
    return false;
  }
  board = *found;
  return true;
}

int tStateBoardOptions::hold(nQVMHST100::tStateLock& lock, const char* command, std::string_view model, bool enter,
                             nQVMHST100::tStateBoard& board) const {
  // Locking comes first so that the look-up, and any entry it makes, happens under the lock.
  // Without a directory there is nothing to lock, and find reports the usage error.
  if (!directory.empty())
    if (const int refused = holdStateDirectory(lock, command, directory)) return refused;
  std::string error;
  if (find(model, enter, board, error)) return 0;
  std::fprintf(stderr, "travex %s: %s\n", command, error.c_str());
  return 2;
}
}  // namespace nTravex
