// travex demo, steps ai-task, ai-task-continuous and ai-task-on-demand: tasks on the demo board
// built and verified through the task layer, then run by the task's runtime on the real clock and
// read in volts through the channels' input expressions.
#include <cstdio>
#include <string>

#include "framework/host/statusText.h"
#include "framework/host/tAIVerifyRoad.h"
#include "framework/host/tLibrary.h"
#include "framework/pal/clock.h"
#include "framework/task/tTaskRun.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
namespace {
constexpr u32 kChannels = 3;
constexpr f64 kInputs[kChannels] = {1.25, -3.5, 7.0};
constexpr u32 kReadTimeoutMs = 2000;

std::string volts(f64 v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

// The library loaded, a road on the demo board with Dev1/ai0 to ai2 and their inputs set.
struct tTaskStep {
  explicit tTaskStep(tDemoContext& ctx) : model(ctx.model()) {
    if (!library.load()) {
      failure = "cannot load " + library.path() + ": " + library.error();
      return;
    }
    road = std::make_unique<tAIVerifyRoad>(model);
    if (!road->ready()) {
      failure = road->failure();
      return;
    }
    for (u32 i = 0; i < kChannels; ++i) road->board().setInputVoltage(i, kInputs[i]);
    road->addChannels(kChannels, status);
  }
  ~tTaskStep() {
    run.reset();
    road.reset();
  }
  // The kernel companion of the board, for the on-demand taps.
  void withCompanion() {
    if (road && road->ready()) road->attachKernelCompanion();
  }
  bool failed(std::string& text) {
    if (failure.empty() && status.isNotFatal()) return false;
    text = failure.empty() ? model + ": " + statusText(status) : failure;
    return true;
  }
  // Verifies, commits and starts.
  void start() {
    road->task().verify(status);
    if (status.isFatal()) return;
    run = std::make_unique<nQVMTSK100::tTaskRun>(road->task());
    run->commit(status);
    run->start(status);
  }
  // Each channel's mean of `sums` over `scans` beside the emulator's input.
  std::string means(const f64* sums, u64 scans) const {
    std::string text;
    for (u32 c = 0; c < kChannels; ++c)
      text += std::string(c ? ", " : "") + "ai" + std::to_string(c) + " " + volts(scans ? sums[c] / scans : 0.0) +
              " V (input " + volts(kInputs[c]) + " V)";
    return text;
  }
  std::string stop() {
    nQVMDBG100::tStatus2 down;
    run->stop(down);
    run->uncommit(down);
    status.merge(down);
    return std::string();
  }

  std::string model;
  tLibrary library;
  std::unique_ptr<tAIVerifyRoad> road;
  std::unique_ptr<nQVMTSK100::tTaskRun> run;
  nQVMDBG100::tStatus2 status;
  std::string failure;
};

void add(const nQVPAL100::tVector<f64>& v, u32 scans, f64* sums) {
  for (u32 s = 0; s < scans; ++s)
    for (u32 c = 0; c < kChannels; ++c) sums[c] += v[s * kChannels + c];
}
}  // namespace

bool stepAITask(tDemoContext& ctx, std::string& text) {
  tTaskStep step(ctx);
  if (step.failed(text)) return false;
  step.road->sampleClock(1000.0, nAIAttributes::kFinite, 100, step.status);
  step.start();
  nQVPAL100::tVector<f64> v;
  const u32 n = step.status.isNotFatal() ? step.run->readVolts(100, kReadTimeoutMs, v, step.status) : 0;
  f64 sums[kChannels] = {};
  add(v, n, sums);
  if (step.run) step.stop();
  if (step.failed(text)) return false;
  if (n != 100) {
    text = step.model + ": " + std::to_string(n) + " scans read of 100";
    return false;
  }
  text = step.model + ": " + step.road->channelRange(kChannels) + " at 1 kHz, finite, mechanism " +
         std::to_string(step.road->channel<i32>(0, nAIAttributes::kTransferMechanism)) + ": 100 scans read; mean " +
         step.means(sums, n);
  return true;
}

bool stepAITaskContinuous(tDemoContext& ctx, std::string& text) {
  tTaskStep step(ctx);
  if (step.failed(text)) return false;
  // The board's highest rate for these channels, as a first verification settles it.
  step.road->sampleClock(1000.0, nAIAttributes::kContinuous, 1000, step.status);
  step.road->task().verify(step.status);
  const f64 rate = step.road->timing<f64>(nAIAttributes::kMaxSampleRate);
  step.road->sampleClock(rate, nAIAttributes::kContinuous, 1000, step.status);
  step.start();
  nQVPAL100::iClock& clock = nQVPAL100::currentClock();
  const u64 begin = clock.nowNanoseconds();
  const u32 chunk = rate >= 1000.0 ? static_cast<u32>(rate / 100.0) : 10;  // 10 ms of scans
  f64 sums[kChannels] = {};
  u64 scans = 0;
  nQVPAL100::tVector<f64> v;
  while (step.status.isNotFatal() && clock.nowNanoseconds() - begin < 200'000'000) {
    const u32 n = step.run->readVolts(chunk, kReadTimeoutMs, v, step.status);
    add(v, n, sums);
    scans += n;
  }
  if (step.run) step.stop();
  if (step.failed(text)) return false;
  char rateText[32];
  std::snprintf(rateText, sizeof rateText, "%g", rate);
  text = step.model + ": " + step.road->channelRange(kChannels) + " continuous at " + rateText + " Hz for 0.2 s: " + std::to_string(scans) +
         " scans read, no overflow; mean " + step.means(sums, scans);
  return true;
}

bool stepAITaskOnDemand(tDemoContext& ctx, std::string& text) {
  tTaskStep step(ctx);
  if (step.failed(text)) return false;
  step.withCompanion();
  step.road->onDemand(step.status);
  step.start();
  std::string reads;
  for (u32 r = 0; r < 3 && step.status.isNotFatal(); ++r) {
    nQVPAL100::tVector<f64> v;
    const u32 n = step.run->readVolts(1, kReadTimeoutMs, v, step.status);
    if (step.status.isFatal() || n != 1) break;
    const nQVPAL100::tSSTimeAbsolute& t0 = step.run->getStartTime();
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "t0 %llu.%06llu s",
                  static_cast<unsigned long long>(t0.high),
                  static_cast<unsigned long long>((t0.low >> 32) * 1000000ull >> 32));
    reads += std::string(r ? "; " : " ") + "read " + std::to_string(r + 1) + ": " + volts(v[0]) + ", " + volts(v[1]) +
             ", " + volts(v[2]) + " V, " + stamp + ", dt " + volts(step.run->getSampleIntervalSeconds()) + " s";
  }
  if (step.run) step.stop();
  if (step.failed(text)) return false;
  text = step.model + ": " + step.road->channelRange(kChannels) + " software-timed (inputs " + volts(kInputs[0]) + ", " + volts(kInputs[1]) + ", " +
         volts(kInputs[2]) + " V):" + reads;
  return true;
}
}  // namespace nTravex
