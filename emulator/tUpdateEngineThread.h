#pragma once
// Runs a board's update engine at the board's rate on the real clock: a thread that accesses the
// board at each update's time, so that the engine makes its updates (and raises their interrupts)
// when they fall due rather than at the next access of someone else. For a host; tests step the
// engine on the virtual clock instead.
#include "emulator/tBoardThread.h"

namespace nTarnEmu {
class tBoard;

class tUpdateEngineThread {
 public:
  explicit tUpdateEngineThread(tBoard& board);

 private:
  u64 step();  // the nanoseconds until the next look
  tBoard& board_;
  tBoardThread thread_;
};
}  // namespace nTarnEmu
