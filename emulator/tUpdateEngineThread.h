#pragma once
// Runs a board's update engine at the board's rate on the real clock: a thread that accesses the
// board when an update that raises the engine's interrupt (or ends its run, or takes a new
// divisor) falls due, and at each update while someone waits in tBoard::awaitUpdates, so that the
// engine makes its updates and interrupts when they fall due rather than at the next access of
// someone else; between those it looks at least every kLookNs. A write of the engine's registers
// wakes it, so that it sleeps while the engine is idle. For a host; tests step the engine on the
// virtual clock instead.
#include "emulator/tBoardThread.h"

namespace nTarnEmu {
class tBoard;

class tUpdateEngineThread {
 public:
  static constexpr u64 kLookNs = 1'000'000;
  static constexpr u64 kIdleLookNs = 100'000'000;  // while the engine does not run

  explicit tUpdateEngineThread(tBoard& board);
  ~tUpdateEngineThread();
  tUpdateEngineThread(const tUpdateEngineThread&) = delete;
  tUpdateEngineThread& operator=(const tUpdateEngineThread&) = delete;

 private:
  u64 step();  // the nanoseconds until the next look
  tBoard& board_;
  tBoardThread thread_;
};
}  // namespace nTarnEmu
