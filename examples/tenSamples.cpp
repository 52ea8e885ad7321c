// Acquires ten samples from one channel of an emulated board through the task layer: 2.5 V on the
// board's input ai0, a finite task of ten samples at 1 kHz on Dev1/ai0, and the volts it reads.
#include <cstdio>

#include "framework/host/statusText.h"
#include "framework/host/tAIVerifyRoad.h"
#include "framework/host/tLibrary.h"
#include "framework/task/tTaskRun.h"

int main(int argc, char** argv) {
  const char* model = argc > 1 ? argv[1] : "PCI-7566T";
  constexpr f64 kSignal = 2.5;
  constexpr u32 kSamples = 10;

  nQVMHST100::tLibrary runtime;
  if (!runtime.load()) {
    std::fprintf(stderr, "%s\n", runtime.failure().c_str());
    return 1;
  }
  // The board emulated in memory, entered as Dev1, with a task on it.
  nQVMHST100::tAIVerifyRoad board(model);
  if (!board.ready()) {
    std::fprintf(stderr, "%s\n", board.failure().c_str());
    return 1;
  }
  board.setInput(0, kSignal);
  board.attachKernelCompanion();

  nQVMDBG100::tStatus2 status;
  board.addChannels(1, status);
  board.sampleClock(1000.0, nQVMHST100::nAIAttributes::kFinite, kSamples, status);
  board.task().verify(status);

  nQVPAL100::tVector<f64> volts;
  u32 read = 0;
  {
    nQVMTSK100::tTaskRun run(board.task());
    run.commit(status);
    run.start(status);
    read = run.readVolts(kSamples, 5000, volts, status);
    nQVMDBG100::tStatus2 down;
    run.stop(down);
    run.uncommit(down);
    status.merge(down);
  }
  if (status.isFatal()) {
    std::fprintf(stderr, "the task failed: %s\n", nQVMHST100::statusText(status).c_str());
    return 1;
  }
  for (u32 i = 0; i < read; ++i) std::printf("%u\t%.6f\n", i, volts[i]);
  return read == kSamples ? 0 : 1;
}
