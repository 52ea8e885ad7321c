// The board's analog output: its DACs, their log and the update engine's state.
#include "emulator/tBoard.h"

#include <algorithm>
#include <chrono>

#include "emulator/injectedFaults.h"
#include "emulator/tCalibrationCircuit.h"

namespace nTarnEmu {
// Stores the code first and calls the hook last, so a hook that looks at the board finds the new
// code in place. The DAC number indexes dac_ unchecked, so it must be in range on entry, as
// writeBoard makes sure.
void tBoard::writeDAC(u32 dac, u16 code, u64 update, u64 time) {
  // The fault shifts the code before it is stored, so the DAC, the log and the hook agree on it.
  // The sum wraps at 16 bits: 0xFFFF with a fault of 1 becomes 0.
  code = static_cast<u16>(code + injectedFaults().aoCode);
  dac_[dac] = code;
  calibration_->sourcesChanged();
  const tDACWrite w{dac, code, update, time};
  // A full log keeps the earliest writes and counts the later ones; the hook still gets them.
  if (dacLog_.size() < options_.dacLogLimit) {
    dacLog_.push_back(w);
  } else {
    ++unlogged_;
  }
  if (dacHook_) dacHook_(w);
}

u16 tBoard::dacCode(u32 dac) const {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  return dac < kMaxDACCount ? dac_[dac] : 0;
}

f64 tBoard::aoVoltage(u32 dac) const {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  const tBoardModel& m = options_.model;
  if (dac >= m.dacCount) return 0.0;
  return calibration_->aoVolts(dac, dac_[dac], options_.dacErrors[dac]);
}

std::vector<tDACWrite> tBoard::dacLog() const {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  return dacLog_;
}

u64 tBoard::unloggedDACWrites() const {
  std::lock_guard<tBoardLock> guard(lock_);
  return unlogged_;
}

void tBoard::clearDACLog() {
  std::lock_guard<tBoardLock> guard(lock_);
  dacLog_.clear();
  unlogged_ = 0;
}

void tBoard::setDACWriteHook(std::function<void(const tDACWrite&)> hook) {
  std::lock_guard<tBoardLock> guard(lock_);
  dacHook_ = std::move(hook);
}

tBoard::tUpdateEngineState tBoard::updateEngineState() {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  tUpdateEngineState s;
  s.running = updateEngine_->isRunning();
  s.underflow = updateEngine_->underflowed();
  s.updates = updateEngine_->updates();
  s.divisor = updateEngine_->divisor();
  s.fifoCount = updateEngine_->fifoCount();
  s.nextUpdate = updateEngine_->nextUpdateTime();
  s.nextEvent = updateEngine_->nextEventTime();
  s.awaited = updateWaiters_.load() != 0;
  return s;
}

// Wakes the waiters only if the update count or the running state differs from what was last
// announced, since advance() comes here on each access while someone waits.
void tBoard::notifyUpdateWaiters() const {
  const u64 made = updateEngine_->updates();
  const bool running = updateEngine_->isRunning();
  if (made == notifiedUpdates_ && running == notifiedRunning_) return;
  notifiedUpdates_ = made;
  notifiedRunning_ = running;
  {
    std::lock_guard<std::mutex> g(updatesLock_);
    ++updateChanges_;
  }
  updatesMade_.notify_all();
}

// Gives true once the update count reaches the target, and false if the engine stops or the time
// runs out first. The count is tested before the running state, so an engine that stopped right at
// the target still gives true.
bool tBoard::awaitUpdates(u64 updates, u64 timeoutNs) {
  // Each wait is bounded, so that the waiter makes the updates itself where no one else accesses
  // the board.
  constexpr auto kLongestWait = std::chrono::milliseconds(1);
  const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(timeoutNs);
  updateWaiters_.fetch_add(1);
  {
    std::lock_guard<tBoardLock> guard(lock_);
    // Called after the waiter count is raised, so a listener that reads the engine's state finds
    // awaited set.
    if (updateListener_) updateListener_();
  }
  bool made = false;
  for (;;) {
    u64 seen = 0;
    {
      std::lock_guard<std::mutex> g(updatesLock_);
      // Taken before the engine's state is read: a change that comes between that read and the
      // wait makes the counter differ from seen, and the wait ends at once.
      seen = updateChanges_;
    }
    const tUpdateEngineState s = updateEngineState();
    if (s.updates >= updates) {
      made = true;
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!s.running || now >= until) break;
    std::unique_lock<std::mutex> g(updatesLock_);
    updatesMade_.wait_until(g, std::min(until, now + kLongestWait), [&] { return updateChanges_ != seen; });
  }
  updateWaiters_.fetch_sub(1);
  return made;
}

void tBoard::setUpdateEngineListener(std::function<void()> listener) {
  std::lock_guard<tBoardLock> guard(lock_);
  updateListener_ = std::move(listener);
}

void tBoard::setRefuseDivisorChanges(bool on) {
  std::lock_guard<tBoardLock> guard(lock_);
  updateEngine_->setRefuseDivisorChanges(on);
}

bool tBoard::hasUpdateInterruptHandler() const {
  std::lock_guard<tBoardLock> guard(lock_);
  return updateInterrupt_ != nullptr;
}
}  // namespace nTarnEmu
