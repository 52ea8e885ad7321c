#include "emulator/tUpdateEngineThread.h"

#include <chrono>

#include "emulator/tBoard.h"
#include "framework/pal/clock.h"

namespace nTarnEmu {
namespace {
constexpr u64 kIdleLookNs = 1'000'000;  // between two looks while the engine waits for its start
}  // namespace

tUpdateEngineThread::tUpdateEngineThread(tBoard& board) : board_(board), thread_([this] { run(); }) {}

tUpdateEngineThread::~tUpdateEngineThread() {
  stop_ = true;
  thread_.join();
}

void tUpdateEngineThread::run() {
  nQVPAL100::iClock& clock = nQVPAL100::currentClock();  // the engine's times
  while (!stop_) {
    const tBoard::tUpdateEngineState state = board_.updateEngineState();  // makes the updates due
    const u64 now = clock.nowNanoseconds();
    u64 wait = kIdleLookNs;
    if (state.running && state.nextUpdate > now && state.nextUpdate - now < wait) wait = state.nextUpdate - now;
    if (state.running && state.nextUpdate <= now) continue;
    std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
  }
}
}  // namespace nTarnEmu
