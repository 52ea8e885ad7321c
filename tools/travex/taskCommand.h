#pragma once
// What the commands that run a task (acquire, generate) share: the file their lines go to, where
// the task runs, the phase a failure names, and their last line and exit code.
#include <memory>
#include <optional>
#include <string>

#include "framework/dbg/tStatus2.h"
#include "framework/host/stateBoards.h"
#include "framework/host/tAIVerifyRoad.h"
#include "framework/host/tLibrary.h"
#include "framework/host/tStateLock.h"
#include "framework/pal/tTypes.h"
#include "tools/travex/tStopSignals.h"

namespace nTravex {
// Standard output, or the file --output names (created or truncated), closed at the end.
class tOutputFile {
 public:
  tOutputFile() = default;
  ~tOutputFile();
  tOutputFile(const tOutputFile&) = delete;
  tOutputFile& operator=(const tOutputFile&) = delete;
  // Opens `path` ("" keeps standard output): 0, or after the usage error on standard error
  // ("travex COMMAND: --output: cannot open PATH: REASON") 2.
  int open(const char* command, const std::string& path);
  int fd() const { return fd_; }

 private:
  int fd_ = 1;
};

// Where a task command's task runs: the library loaded, and the board brought up with a task on
// it (the one place that decides which board and runtime that is).
class tTaskHost {
 public:
  // With `board`, that board of the state directory `directory` (held first, until the end), else
  // an emulated `model` in memory: 0, or after one line on standard error the exit code.
  int open(const char* command, const std::string& model, const std::optional<nQVMHST100::tStateBoard>& board,
           const std::string& directory);
  nQVMHST100::tAIVerifyRoad& road() { return *road_; }

 private:
  nQVMHST100::tStateLock lock_;
  nQVMHST100::tLibrary library_;
  std::unique_ptr<nQVMHST100::tAIVerifyRoad> road_;
};

// What a task command holds while it runs: the file its lines go to, SIGINT and SIGTERM noted, and
// its task host.
struct tTaskCommand {
  tOutputFile output;
  tStopSignals signals;
  tTaskHost host;

  // The output opened (`path`, "" for standard output), then the host (see tTaskHost::open): 0, or
  // after one line on standard error the exit code.
  int open(const char* command, const std::string& path, const std::string& model,
           const std::optional<nQVMHST100::tStateBoard>& board, const std::string& directory) {
    if (const int refused = output.open(command, path)) return refused;
    return host.open(command, model, board, directory);
  }
};

// What a failure says failed: the step about to run while the status holds no error.
class tFailurePhase {
 public:
  void next(const nQVMDBG100::tStatus2& status, const char* what) {
    if (status.isNotFatal()) what_ = what;
  }
  const std::string& text() const { return what_; }

 private:
  std::string what_;
};

// "1 scan read", "2 scans read": `n` of `noun` (plural with an s) and what was done with them.
std::string countText(u64 n, const char* noun, const char* done);

// The end of a task command that ran to the end or was stopped by a signal: a failure (one line
// naming `phase`) gives 1; else the warning's line if any, then `done` on standard error (with
// " (stopped)" after a signal) and 0, or 128 + the signal.
int endTaskCommand(const char* command, const tFailurePhase& phase, const nQVMDBG100::tStatus2& status,
                   const std::string& done);
}  // namespace nTravex
