// The seeds of serverFuzz, replyFuzz and remotingFuzz, from one recording: the library's remoting
// calibration manager runs its scenario against the runtime server of this process through a relay
// that keeps every message each way. Each connection's requests are a session of serverFuzz; all
// replies in their order are an input of replyFuzz; the controls sent are an input of remotingFuzz.
#include <unistd.h>

#include <map>
#include <vector>

#include "framework/mrl/remoteProtocol.h"
#include "tests/fuzz/fuzzPeer.h"
#include "tests/fuzz/fuzzSeeds.h"
#include "tests/fuzz/remotingFuzz.h"

namespace {
using nFuzz::tBytes;

struct tRecording {
  std::map<u32, std::vector<tBytes>> requests;  // by connection
  std::map<u32, int> upstream;
  tBytes replies;  // chunks
};

// The control of a kControl request in remotingFuzz's form; false for other requests.
bool putControlOf(const tBytes& request, tBytes& out) {
  nQVORB100::tBufferObjectReader r(request.data(), request.size());
  nQVMDBG100::tStatus2 status;
  if (r.readU32(status) != static_cast<u32>(nQVMRL110::eRemoteOp::kControl)) return false;
  r.readU32(status);  // primitive ID
  const u32 code = r.readU32(status);
  nQVMRL110::tBytes block, output;
  const bool hasInput = nQVMRL110::readBlock(r, block, status);
  const bool hasOutput = nQVMRL110::readBlock(r, output, status);
  const tBytes input(block.begin(), block.end());
  nFuzz::check(status.isNotFatal() && code >= nFuzz::kFirstFuzzedCode && code < nFuzz::kFirstFuzzedCode + 16,
               "a control the seeds cannot carry");
  nFuzz::putControl(out, code, hasInput ? std::optional<tBytes>(input) : std::nullopt,
                    hasOutput ? std::optional<u16>(static_cast<u16>(output.size())) : std::nullopt);
  return true;
}
}  // namespace

void nFuzz::writeRemoteSeeds(const std::string& directory) {
  tSeedWriter server(directory, "serverFuzz"), reply(directory, "replyFuzz"), remoting(directory, "remotingFuzz");
  tRemoteBench bench;
  struct tScenario {
    const char* name;
    u8 manager;
    bool self;
  };
  for (const tScenario& s : {tScenario{"local", 0, true}, tScenario{"simulated", 1, true}}) {
    tRecording recording;
    {
      tFuzzPeer relay(
          [&](u32 connection, const tBytes& request) -> std::optional<tBytes> {
            if (!recording.upstream.count(connection)) recording.upstream[connection] = connectTo(bench.socketDirectory());
            recording.requests[connection].push_back(request);
            std::optional<tBytes> answer = askPeer(recording.upstream[connection], request);
            if (answer) putChunk(recording.replies, *answer);
            return answer;
          },
          [&](u32 connection) {
            ::close(recording.upstream[connection]);
            recording.upstream.erase(connection);
          });
      runRemotingScenario(bench.device(), kRemoteManagerClasses[s.manager], s.self);
    }
    bench.awaitIdle();

    tBytes replies;
    putU8(replies, s.manager);
    putU8(replies, s.self ? 1 : 0);
    putBytes(replies, recording.replies);
    reply.write(s.name, replies);
    tBytes controls;
    putU8(controls, s.manager);
    for (const auto& [connection, requests] : recording.requests) {
      tBytes session;
      for (const tBytes& request : requests) {
        putChunk(session, request);
        putControlOf(request, controls);
      }
      server.write(std::string(s.name) + "-" + std::to_string(connection), session);
    }
    remoting.write(s.name, controls);
  }
}
