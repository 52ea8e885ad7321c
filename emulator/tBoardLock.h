#pragma once
// The lock of an emulated board: recursive, as the bus's atomic operations hold it around register
// accesses that take it again, and cheap when nobody else holds it, since every register access
// takes it (a calibration makes millions). A thread that finds it held spins a little, then
// yields until it is free.
#include <atomic>
#include <thread>

#include "framework/pal/tTypes.h"

namespace nTarnEmu {
class tBoardLock {
 public:
  void lock() {
    const std::thread::id me = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == me) {
      ++depth_;
      return;
    }
    for (u32 tries = 0;; ++tries) {
      std::thread::id none;
      if (owner_.compare_exchange_weak(none, me, std::memory_order_acquire, std::memory_order_relaxed)) break;
      if (tries >= kSpins) std::this_thread::yield();
    }
    depth_ = 1;
  }
  void unlock() {
    if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_release);
  }

 private:
  static constexpr u32 kSpins = 64;
  std::atomic<std::thread::id> owner_{};
  u32 depth_ = 0;  // the owner's alone
};
}  // namespace nTarnEmu
