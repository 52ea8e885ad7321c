// Fuzzes the replies the library's remoting calibration manager reads from a device's host: every
// message it sends (the greetings, the driver controls and the runtime's requests, codes 502 to 513
// among them) is answered with the input's next chunk, and the connection closes when the input
// ends. The input starts with the manager class to ask for (u8, an index into
// kRemoteManagerClasses) and whether to self-calibrate (u8, bit 0); the replies follow.
#include <atomic>

#include "tests/fuzz/fuzzPeer.h"

namespace {
std::atomic<nFuzz::tInput*> gReplies{nullptr};
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static nFuzz::tFuzzPeer* peer = new nFuzz::tFuzzPeer([](u32, const nFuzz::tBytes&) -> std::optional<nFuzz::tBytes> {
    nFuzz::tInput* replies = gReplies.load();
    if (!replies || replies->empty()) return std::nullopt;
    return replies->takeChunk();
  });
  (void)peer;
  nFuzz::startLibrary();
  nFuzz::tInput in(data, size);
  const char* manager = nFuzz::kRemoteManagerClasses[in.takeU8() % 2];
  const bool self = (in.takeU8() & 1) != 0;
  gReplies.store(&in);
  nFuzz::runRemotingScenario(nFuzz::kFuzzDevice, manager, self);
  gReplies.store(nullptr);
  return 0;
}
