#pragma once
// What the demo's steps share.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "framework/host/stateBoards.h"

namespace nTravex {
struct tDemoContext {
  std::string board;     // model name; empty: the default board
  std::string stateDir;  // empty: a fresh temporary directory
  u32 device = 1;        // the board's device number in the state directory
  std::string skipped;   // set by a step that cannot run yet: why (the step is then shown as skipped)
  std::string program = "/proc/self/exe";  // the host program, which the steps start for its other commands

  tDemoContext() = default;
  tDemoContext(const tDemoContext&) = delete;
  tDemoContext& operator=(const tDemoContext&) = delete;
  // A temporary state directory goes with the run.
  ~tDemoContext() {
    std::error_code ignored;
    if (ownsStateDir) std::filesystem::remove_all(stateDir, ignored);
  }

  // The board's model name.
  std::string model() const { return board.empty() ? "PCI-7566T" : board; }
  // The board of the state directory the steps work on.
  nQVMHST100::tStateBoard stateBoard() const {
    return {nTarnEmu::findBoardModelByName(model().c_str())->productID, device};
  }
  // The state directory: the one given, or a fresh temporary one kept for the later steps.
  bool ensureStateDir(std::string& failure) {
    if (!stateDir.empty()) return true;
    char name[] = "/tmp/travex-state-XXXXXX";
    if (!mkdtemp(name)) {
      failure = "cannot create a state directory";
      return false;
    }
    stateDir = name;
    ownsStateDir = true;
    return true;
  }

 private:
  bool ownsStateDir = false;
};
}  // namespace nTravex
