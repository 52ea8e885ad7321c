#pragma once
// Runs a board's update engine at the board's rate on the real clock: a thread that accesses the
// board at each update's time, so that the engine makes its updates (and raises their interrupts)
// when they fall due rather than at the next access of someone else. For a host; tests step the
// engine on the virtual clock instead.
#include <atomic>
#include <thread>

namespace nTarnEmu {
class tBoard;

class tUpdateEngineThread {
 public:
  explicit tUpdateEngineThread(tBoard& board);
  ~tUpdateEngineThread();  // stops the thread
  tUpdateEngineThread(const tUpdateEngineThread&) = delete;
  tUpdateEngineThread& operator=(const tUpdateEngineThread&) = delete;

 private:
  void run();
  tBoard& board_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
}  // namespace nTarnEmu
