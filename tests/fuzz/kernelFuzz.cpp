// Fuzzes the kernel companion's reply blocks as the AI timing controller and the FIFO tap read
// them: every call the companion receives takes its answer from the input (see answerFromInput).
// The input starts with the run's shape: reads (u8), scans per read (u8) and the FIFO's samples (a
// chunk); the answers follow.
#include "tests/fuzz/kernelFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static nFuzz::tKernelBench* bench = new nFuzz::tKernelBench;
  nFuzz::tInput in(data, size);
  const u32 reads = in.takeU8() % 4;
  const u32 scans = in.takeU8() % 4 + 1;
  const nFuzz::tBytes samples = in.takeChunk();
  nFuzz::tFuzzCompanion companion([&](const nFuzz::tKernelCall& call) { return nFuzz::answerFromInput(in, call); });
  bench->run(samples, reads, scans);
  return 0;
}
