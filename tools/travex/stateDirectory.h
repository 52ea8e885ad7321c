#pragma once
// A command's hold on its state directory, and the board of the directory that its --state DIR and
// --device N (or its model) name.
#include <optional>
#include <string>
#include <string_view>

#include "framework/host/stateBoards.h"
#include "framework/host/tStateLock.h"
#include "tools/travex/commands.h"

namespace nTravex {
// `lock` acquires `directory` for `command`: 0, or after one line on standard error the exit code
// (2: a usage error).
int holdStateDirectory(nQVMHST100::tStateLock& lock, const char* command, const std::string& directory);

// The options of a command that acts on a board of a state directory, as typed.
struct tStateBoardOptions {
  std::string directory;  // --state DIR; "" without one
  std::string device;     // --device N; "" without one

  tOption stateOption() { return {"--state", &directory}; }
  tOption deviceOption() { return {"--device", &device}; }

  // --state names a directory that can be read; false with the usage error in `error`.
  bool readable(std::string& error) const;
  // The board they name of model `model` (the catalogue's spelling; "" when only --device names
  // it): see findStateBoard, or with `enter` findOrEnterStateBoard. False with the usage error in
  // `error`, which names the argument ("--device: DIR holds no device 3 (...)").
  bool find(std::string_view model, bool enter, nQVMHST100::tStateBoard& board, std::string& error) const;
  // The same after holding the directory in `lock`: 0, or after one line on standard error
  // ("travex COMMAND: ...") the exit code.
  int hold(nQVMHST100::tStateLock& lock, const char* command, std::string_view model, bool enter,
           nQVMHST100::tStateBoard& board) const;
};
}  // namespace nTravex
