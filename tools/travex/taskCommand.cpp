#include "tools/travex/taskCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/host/statusText.h"
#include "tools/travex/tStopSignals.h"

namespace nTravex {
tOutputFile::~tOutputFile() {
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

std::string countText(u64 n, const char* noun, const char* done) {
  return std::to_string(n) + " " + noun + (n == 1 ? " " : "s ") + done;
}

int endTaskCommand(const char* command, const tFailurePhase& phase, const nQVMDBG100::tStatus2& status,
                   const std::string& done) {
  if (status.isFatal()) return nQVMHST100::reportStatus(command, phase.text(), status);
  nQVMHST100::reportStatus(command, "", status);
  const int signal = tStopSignals::stopped();
  std::fprintf(stderr, "%s%s\n", done.c_str(), signal ? " (stopped)" : "");
  return signal ? 128 + signal : 0;
}
}  // namespace nTravex
