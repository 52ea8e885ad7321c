// Fuzzes the kernel companion's reply blocks as the AI timing controller and the FIFO tap read
// them: every call the companion receives takes its answer from the input (see answerFromInput).
// The input starts with the run's shape: reads (u8), scans per read (u8) and the FIFO's samples (a
// chunk); the answers follow.
#include "tests/fuzz/kernelFuzz.h"

#include <string_view>

#include "qvtnru/runtime/tKernelExchange.h"

namespace {
constexpr std::string_view kTapListener = nQVTNP100::kImmediateTapListener;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static nFuzz::tKernelBench* bench = new nFuzz::tKernelBench;
  nFuzz::tInput in(data, size);
  const u32 reads = in.takeU8() % 4;
  const u32 scans = in.takeU8() % 4 + 1;
  const nFuzz::tBytes samples = in.takeChunk();
  nFuzz::tFuzzCompanion companion([&](const nFuzz::tKernelCall& call) {
    const i32 code = nFuzz::answerFromInput(in, call);
    // The tap's block holds 4 bytes for each count and the harness stays within the fuzzer's memory
    // limit: counts beyond 4095 only make the block larger.
    if (call.op == 1 && call.replySize >= 4 && std::string_view(call.listener).ends_with(kTapListener))
      nQVTNP100::putU32(call.reply, nQVTNP100::getU32(call.reply) % 4096);
    return code;
  });
  bench->run(samples, reads, scans);
  return 0;
}
