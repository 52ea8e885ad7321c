#pragma once
// SIGINT and SIGTERM while a command runs a task: each notes itself for the command's loop, which
// then stops the task cleanly and exits 128 + the signal. A reader that goes away (SIGPIPE) is a
// write error instead, so that the task still stops cleanly. The previous handlers come back at
// the end.
#include <signal.h>

namespace nTravex {
class tStopSignals {
 public:
  tStopSignals();
  ~tStopSignals();
  tStopSignals(const tStopSignals&) = delete;
  tStopSignals& operator=(const tStopSignals&) = delete;
  // The signal that asked to stop; 0 for none.
  static int stopped();

 private:
  struct sigaction int_ = {}, term_ = {}, pipe_ = {};
};
}  // namespace nTravex
