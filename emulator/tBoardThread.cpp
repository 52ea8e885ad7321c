/*
 * Calls a step function in a loop on its own thread, with the lock released during each step, and
 * sleeps for the time it returns unless woken or stopped.
 */
#include "emulator/tBoardThread.h"

#include <chrono>

namespace nTarnEmu {
tBoardThread::tBoardThread(std::function<u64()> step) : step_(std::move(step)), thread_([this] { run(); }) {}

tBoardThread::~tBoardThread() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
  }
  stopped_.notify_all();
  thread_.join();
}

void tBoardThread::wake() {
  {
    std::lock_guard<std::mutex> g(lock_);
    woken_ = true;
  }
  stopped_.notify_all();
}

void tBoardThread::run() {
  std::unique_lock<std::mutex> g(lock_);
  while (!stop_) {
    // Cleared before the step, so a wake that comes during it cancels the wait below.
    woken_ = false;
    g.unlock();
    const u64 wait = step_();
    g.lock();
    if (wait) stopped_.wait_for(g, std::chrono::nanoseconds(wait), [this] { return stop_ || woken_; });
  }
}
}  // namespace nTarnEmu
