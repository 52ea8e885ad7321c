#include "emulator/tUpdateEngineThread.h"

#include "emulator/tBoard.h"
#include "framework/pal/clock.h"

namespace nTarnEmu {
namespace {
constexpr u64 kIdleLookNs = 1'000'000;  // between two looks while the engine waits for its start
}  // namespace

tUpdateEngineThread::tUpdateEngineThread(tBoard& board) : board_(board), thread_([this] { return step(); }) {}

u64 tUpdateEngineThread::step() {
  const tBoard::tUpdateEngineState state = board_.updateEngineState();  // makes the updates due
  const u64 now = nQVPAL100::currentClock().nowNanoseconds();
  if (state.running && state.nextUpdate <= now) return 0;
  if (state.running && state.nextUpdate - now < kIdleLookNs) return state.nextUpdate - now;
  return kIdleLookNs;
}
}  // namespace nTarnEmu
