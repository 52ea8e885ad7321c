#pragma once
// Runs a board's acquisition engine on the real clock: a thread that lets the engine catch up
// every millisecond, so that conversions land in the FIFO and its interrupts move them on as they
// fall due, whether or not a reader accesses the board. A reader that falls behind then finds
// what a board of that clock leaves it (the newest scans, or an overflow) rather than scans
// converted late on its own next access. Where converting costs more time than the clock gives,
// the scans more than kLagLimitNs late are lost and the FIFO reports its overflow, so that the
// acquisition keeps to its clock. For a host; tests step the engine on the virtual clock.
#include "emulator/tBoardThread.h"

namespace nTarnEmu {
class tBoard;

class tAcquisitionEngineThread {
 public:
  static constexpr u64 kLookNs = 1'000'000;
  static constexpr u64 kLagLimitNs = 100'000'000;

  explicit tAcquisitionEngineThread(tBoard& board);

 private:
  tBoard& board_;
  tBoardThread thread_;
};
}  // namespace nTarnEmu
