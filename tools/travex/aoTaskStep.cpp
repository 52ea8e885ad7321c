// travex demo, step ao-task: a two-channel on-demand output task Dev1/ao0:1 through the framework's
// task layer and the AO device expert its channel records name, output limits at -10 V and 10 V:
// verified, committed and started, then 5.0 V and -2.5 V written through the channels' output
// expressions, first on a task manager of kind 0 (the library's memory-mapped writers), then of
// kind 1 (the DAC writer), each on a board of its own. The line tells, per kind, the records the
// experts published and the volts the emulated DACs give.
#include <cmath>
#include <cstdio>
#include <string>

#include "framework/host/statusText.h"
#include "framework/host/tLibrary.h"
#include "framework/task/tOutputWriter.h"
#include "framework/task/tTaskRun.h"
#include "tools/travex/aoStepStart.h"
#include "tools/travex/readingTolerance.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
namespace {
using namespace nAOTask;
constexpr f64 kVolts[kChannels] = {5.0, -2.5};

// One kind's run; false with the reason in `text`.
bool runKind(const std::string& boardName, u32 kind, std::string& text) {
  tAIVerifyRoad road(boardName);
  if (!road.ready()) {
    text = road.failure();
    return false;
  }
  nQVMTSK100::tTask& task = road.task();
  nQVMDBG100::tStatus2 status;
  buildOnDemandTask(road, kind, status);
  task.verify(status);
  const std::size_t published = task.getManager().getPublishedRecords().size();
  nQVMTSK100::tTaskRun run(task);
  run.commit(status);
  run.start(status);
  nQVMTSK100::tOutputWriter writer(task, status);
  writer.write(kVolts, kChannels, status);
  f64 volts[kChannels] = {};
  for (u32 k = 0; k < kChannels; ++k) volts[k] = road.board().aoVoltage(k);
  nQVMDBG100::tStatus2 down;
  run.stop(down);
  run.uncommit(down);
  if (status.isFatal() || down.isFatal()) {
    text = "kind " + std::to_string(kind) + ": " + statusText(status.isFatal() ? status : down);
    return false;
  }
  const f64 lsb = dacStep(road.board().model());
  char line[120];
  std::snprintf(line, sizeof line, "kind %u: %zu records published, ao0 %.4f V, ao1 %.4f V", kind, published,
                volts[0], volts[1]);
  text = line;
  for (u32 k = 0; k < kChannels; ++k) {
    if (std::fabs(volts[k] - kVolts[k]) <= lsb) continue;
    text += " (ao" + std::to_string(k) + " wanted " + std::to_string(kVolts[k]) + " V)";
    return false;
  }
  return true;
}
}  // namespace

bool stepAOTask(tDemoContext& ctx, std::string& text) {
  tLibrary library;
  const tAOStepStart start = startAOStep(ctx, library, text);
  if (start != tAOStepStart::run) return start == tAOStepStart::skip;
  text = ctx.model() + ": Dev1/ao0:1 on demand";
  for (u32 kind : {kMemoryMappedKind, kDACWriterKind}) {
    std::string part;
    const bool ok = runKind(ctx.model(), kind, part);
    text += "; " + part;
    if (!ok) return false;
  }
  return true;
}
}  // namespace nTravex
