// Fuzzes the runtime server's request frames: each input is one session, its messages as chunks,
// sent in turn to the server of a host with the library and an emulated board (each answered
// before the next goes); the session's connection then closes and the run waits for the server to
// take the session down.
#include <unistd.h>

#include "tests/fuzz/fuzzPeer.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static nFuzz::tRemoteBench* bench = new nFuzz::tRemoteBench;
  nFuzz::tInput in(data, size);
  const int fd = nFuzz::connectTo(bench->socketDirectory());
  nFuzz::check(fd >= 0, "the runtime server does not answer");
  while (!in.empty())
    if (!nFuzz::askPeer(fd, in.takeChunk())) break;
  ::close(fd);
  bench->awaitIdle();
  return 0;
}
