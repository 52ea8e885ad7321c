#pragma once
// A thread that steps an emulated board on the real clock: it runs `step` and waits the
// nanoseconds `step` returns (0: runs it again at once), until it is destroyed, which ends a wait
// at once. A wake, from any thread, ends the wait too (or the next one, when it comes while `step`
// runs). For a host; tests step the board on the virtual clock instead.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "framework/pal/tTypes.h"

namespace nTarnEmu {
class tBoardThread {
 public:
  explicit tBoardThread(std::function<u64()> step);
  ~tBoardThread();  // stops the thread
  void wake();
  tBoardThread(const tBoardThread&) = delete;
  tBoardThread& operator=(const tBoardThread&) = delete;

 private:
  void run();
  std::function<u64()> step_;
  std::mutex lock_;
  std::condition_variable stopped_;
  bool stop_ = false;
  bool woken_ = false;
  std::thread thread_;
};
}  // namespace nTarnEmu
