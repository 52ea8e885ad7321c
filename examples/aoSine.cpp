// Writes one period of a 5 V sine, sixteen points, to the AO channel Dev1/ao0 of an emulated board
// through an on-demand output task, and prints for each point the volts written, the code the
// board's DAC received and the volts that DAC gives.
#include <cmath>
#include <cstdio>

#include "framework/host/aoTaskRoad.h"
#include "framework/host/statusText.h"
#include "framework/host/tLibrary.h"
#include "framework/task/tOutputWriter.h"
#include "framework/task/tTaskRun.h"

int main(int argc, char** argv) {
  const char* model = argc > 1 ? argv[1] : "PCI-7566T";
  constexpr u32 kPoints = 16;
  constexpr f64 kAmplitude = 5.0;

  nQVMHST100::tLibrary runtime;
  if (!runtime.load()) {
    std::fprintf(stderr, "%s\n", runtime.failure().c_str());
    return 1;
  }
  nQVMHST100::tAIVerifyRoad board(model);
  if (!board.ready()) {
    std::fprintf(stderr, "%s\n", board.failure().c_str());
    return 1;
  }
  // Dev1/ao0 and Dev1/ao1 on demand, written through the DAC writer.
  nQVMDBG100::tStatus2 status;
  nQVMHST100::nAOTask::buildOnDemandTask(board, nQVMHST100::nAOTask::kDACWriterKind, status);
  board.task().verify(status);
  {
    nQVMTSK100::tTaskRun run(board.task());
    run.commit(status);
    run.start(status);
    nQVMTSK100::tOutputWriter writer(board.task(), status);
    for (u32 i = 0; i < kPoints && status.isNotFatal(); ++i) {
      const f64 values[nQVMHST100::nAOTask::kChannels] = {kAmplitude * std::sin(2.0 * M_PI * i / kPoints), 0.0};
      writer.write(values, nQVMHST100::nAOTask::kChannels, status);
      if (status.isNotFatal())
        std::printf("%u\t%.4f V\tcode 0x%04X\t%.4f V\n", i, values[0], board.board().dacCode(0),
                    board.board().aoVoltage(0));
    }
    nQVMDBG100::tStatus2 down;
    run.stop(down);
    run.uncommit(down);
    status.merge(down);
  }
  if (status.isFatal()) {
    std::fprintf(stderr, "the task failed: %s\n", nQVMHST100::statusText(status).c_str());
    return 1;
  }
  return 0;
}
