/*
 * Carries a task command from its setup to its exit code. Opening the output and then the host
 * gives 0 or the exit code to leave with, the failure being reported where it happens.
 * endTaskCommand() turns the final status and any noted signal into the last line and code.
 */
#include "tools/travex/taskCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/host/statusText.h"
#include "tools/travex/stateDirectory.h"
#include "tools/travex/tStopSignals.h"

namespace nTravex {
tOutputFile::~tOutputFile() {
  // Standard output belongs to the process and stays open.
  if (fd_ != STDOUT_FILENO) ::close(fd_);
}

int tOutputFile::open(const char* command, const std::string& path) {
  if (path.empty()) return 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "travex %s: --output: cannot open %s: %s\n", command, path.c_str(), std::strerror(errno));
    return 2;
  }
  fd_ = fd;
  return 0;
}

int tTaskHost::open(const char* command, const std::string& model,
                    const std::optional<nQVMHST100::tStateBoard>& board, const std::string& directory) {
  // The directory is held before the road is built on it, and lock_ is declared first in the
  // class, so it is released last.
  if (board)
    if (const int refused = holdStateDirectory(lock_, command, directory)) return refused;
  if (!library_.load()) {
    std::fprintf(stderr, "travex %s: cannot load %s: %s\n", command, library_.path().c_str(), library_.error().c_str());
    return 1;
  }
  road_ = board ? std::make_unique<nQVMHST100::tAIVerifyRoad>(*board, directory)
                : std::make_unique<nQVMHST100::tAIVerifyRoad>(model);
  if (road_->ready()) return 0;
  std::fprintf(stderr, "travex %s: %s\n", command, road_->failure().c_str());
  return 1;
}

std::string countText(u64 n, const char* noun, const char* done) {
  return std::to_string(n) + " " + noun + (n == 1 ? " " : "s ") + done;
}

int endTaskCommand(const char* command, const tFailurePhase& phase, const nQVMDBG100::tStatus2& status,
                   const std::string& done) {
  // A failure outranks a signal: the code is then reportStatus's, and done is not printed.
  if (status.isFatal()) return nQVMHST100::reportStatus(command, phase.text(), status);
  nQVMHST100::reportStatus(command, "", status);
  const int signal = tStopSignals::stopped();
  std::fprintf(stderr, "%s%s\n", done.c_str(), signal ? " (stopped)" : "");
  // SIGINT, signal 2, gives 130.
  return signal ? 128 + signal : 0;
}
}  // namespace nTravex
