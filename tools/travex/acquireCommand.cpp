// travex acquire: an analog-input task from the command line, on an emulated board, through the
// task layer; the scans it reads, a line each, written as they are read. SIGINT and SIGTERM stop
// the task between reads and keep every scan read.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "emulator/tAcquisitionEngineThread.h"
#include "emulator/tCalibrationCircuit.h"
#include "emulator/tKernelCompanion.h"
#include "framework/host/statusText.h"
#include "framework/host/tAIVerifyRoad.h"
#include "framework/host/tLibrary.h"
#include "framework/task/tTaskRun.h"
#include "tools/travex/commands.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tAcquireRequest.h"
#include "tools/travex/tScanWriter.h"
#include "tools/travex/tStopSignals.h"
#include "tools/travex/taskCommand.h"

namespace nTravex {
namespace {
// A read waits for its scans at least this long, and twice as long as they take to come.
constexpr f64 kLeastTimeoutMs = 5000.0;
// The converter's noise, the same in every run.
constexpr u64 kNoiseSeed = 0x5EED;

f64 secondsBetween(const nQVPAL100::tSSTimeAbsolute& from, const nQVPAL100::tSSTimeAbsolute& to) {
  return nQVPAL100::toSeconds(to - from);
}

std::string scansRead(u64 n) { return countText(n, "scan", "read"); }
}  // namespace

int runAcquire(const tArgs& args) {
  tAcquireRequest request;
  std::string error;
  if (!request.read(args, error)) {
    std::fprintf(stderr, "travex acquire: %s\n", error.c_str());
    return 2;
  }
  tTaskCommand command;
  if (const int refused =
          command.open("acquire", request.output, request.model, request.board, request.state.directory))
    return refused;
  tAIVerifyRoad& road = command.host.road();
  road.attachKernelCompanion();
  for (const tAcquireRequest::tInput& input : request.inputs) road.setInput(input.channel, input.signal);
  road.board().calibration().setNoise(kNoiseSeed);
  nQVMDBG100::tStatus2 status;
  tFailurePhase phase;
  phase.next(status, "cannot add the channels");
  for (u32 c : request.channels) road.task().addChannel(road.aiChannel(c), status);
  phase.next(status, "cannot set the timing");
  if (request.onDemand)
    road.onDemand(status);
  else
    road.sampleClock(request.rate, request.continuous ? nAIAttributes::kContinuous : nAIAttributes::kFinite,
                     request.continuous ? 1000 : request.scans, status);
  phase.next(status, "cannot verify the task");
  road.task().verify(status);
  int result = 0;
  u64 read = 0;
  bool written = true;
  {
    nQVMTSK100::tTaskRun run(road.task());
    nTarnEmu::tAcquisitionEngineThread engine(road.board());  // the board's clock runs while the reader prints
    phase.next(status, "cannot commit the task");
    run.commit(status);
    phase.next(status, "cannot start the task");
    run.start(status);
    phase.next(status, "reading failed");
    std::vector<std::string> columns;
    for (std::size_t c = 0; c < road.task().getChannelCount(); ++c)
      columns.push_back(tAIVerifyRoad::narrow(road.task().getChannelName(c).view()) + " (V)");
    tScanWriter writer(command.output.fd());
    written = status.isFatal() || writer.writeHeader(columns);
    int writeError = written ? 0 : errno;  // before isatty and the progress line can change it
    const bool terminal = isatty(STDERR_FILENO) != 0;
    const u32 chunk = request.onDemand ? 1 : static_cast<u32>(request.rate / 10.0 > 1.0 ? request.rate / 10.0 : 1.0);
    const u32 channels = static_cast<u32>(request.channels.size());
    const f64 chunkMs = request.onDemand ? 0.0 : 2000.0 * chunk / request.rate;
    const u32 timeoutMs = static_cast<u32>(std::min(std::max(kLeastTimeoutMs, chunkMs), 4.0e9));
    nQVPAL100::tVector<f64> volts;
    while (written && status.isNotFatal() && read < request.scans && !tStopSignals::stopped()) {
      const u64 left = request.scans - read;
      const u32 n = run.readVolts(left < chunk ? static_cast<u32>(left) : chunk, timeoutMs, volts, status);
      written = writer.writeScans(read, secondsBetween(run.getStartedAt(), run.getStartTime()),
                                  run.getSampleIntervalSeconds(), volts.data(), n, channels);
      if (!written) writeError = errno;
      read += n;
      if (terminal)
        std::fprintf(stderr, "\r%llu of %llu scans", static_cast<unsigned long long>(read),
                     static_cast<unsigned long long>(request.scans));
      if (n == 0) break;
    }
    if (terminal) std::fprintf(stderr, "\n");
    nQVMDBG100::tStatus2 down;
    run.stop(down);
    run.uncommit(down);
    phase.next(status, "cannot stop the task");
    status.merge(down);
    if (!written) {
      std::fprintf(stderr, "travex acquire: cannot write the scans: %s (%s)\n", std::strerror(writeError),
                   scansRead(read).c_str());
      result = 1;
    }
  }
  road.detachKernelCompanion();
  if (result) return result;
  return endTaskCommand("acquire", phase, status, scansRead(read));
}
}  // namespace nTravex
