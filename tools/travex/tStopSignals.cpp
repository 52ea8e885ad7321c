/*
 * Notes SIGINT or SIGTERM in a flag that stopped() reads, and restores the previous handlers on
 * destruction.
 */
#include "tools/travex/tStopSignals.h"

#include <csignal>

namespace nTravex {
namespace {
volatile std::sig_atomic_t gStopSignal = 0;
extern "C" void onStopSignal(int signal) { gStopSignal = signal; }
}  // namespace

tStopSignals::tStopSignals() {
  // Forgets a signal noted during an earlier object's life.
  gStopSignal = 0;
  struct sigaction action = {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // Restartable system calls resume after the handler instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &int_);
  sigaction(SIGTERM, &action, &term_);
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, &pipe_);
}

tStopSignals::~tStopSignals() {
  sigaction(SIGINT, &int_, nullptr);
  sigaction(SIGTERM, &term_, nullptr);
  sigaction(SIGPIPE, &pipe_, nullptr);
}

int tStopSignals::stopped() { return gStopSignal; }
}  // namespace nTravex
