/*
 * Each step has the board make its due updates, then turns the time of the next one that matters
 * into a sleep.
 */
#include "emulator/tUpdateEngineThread.h"

#include "emulator/tBoard.h"
#include "framework/pal/clock.h"

namespace nTarnEmu {
tUpdateEngineThread::tUpdateEngineThread(tBoard& board) : board_(board), thread_([this] { return step(); }) {
  board_.setUpdateEngineListener([this] { thread_.wake(); });
}

tUpdateEngineThread::~tUpdateEngineThread() { board_.setUpdateEngineListener(nullptr); }

u64 tUpdateEngineThread::step() {
  const tBoard::tUpdateEngineState state = board_.updateEngineState();  // makes the updates due
  if (!state.running) return kIdleLookNs;
  const u64 next = state.awaited ? state.nextUpdate : state.nextEvent;
  const u64 now = nQVPAL100::currentClock().nowNanoseconds();
  // Returning here for a time already reached also keeps the unsigned subtraction below from
  // wrapping into a huge wait.
  if (next <= now) return 0;
  return next - now < kLookNs ? next - now : kLookNs;
}
}  // namespace nTarnEmu
