#pragma once
// What kernelFuzz and its seeds share: an emulated board's AI subsystem whose kernel companion
// answers from a function, and the run: commit (the timing controller's and the FIFO tap's
// exchanges), start, a few reads of samples placed in the FIFO, stop and uncommit.
#include <memory>
#include <optional>

#include "emulator/tBoard.h"
#include "framework/pal/clock.h"
#include "tests/fuzz/fuzzCompanion.h"

namespace nFuzz {
class tKernelBench {
 public:
  static constexpr u32 kDevice = 7;
  tKernelBench();
  ~tKernelBench();
  tKernelBench(const tKernelBench&) = delete;
  tKernelBench& operator=(const tKernelBench&) = delete;

  nTarnEmu::tBoard& board() { return *board_; }
  // One run; `samples` are placed in the FIFO before the reads, `reads` reads of `scans` scans each.
  void run(const tBytes& samples, u32 reads, u32 scans);

 private:
  nQVPAL100::tVirtualClock clock_;
  std::optional<nQVPAL100::tScopedClock> use_;
  std::unique_ptr<nTarnEmu::tBoard> board_;
};
}  // namespace nFuzz
