// travex demo, steps ai-task, ai-task-continuous and ai-task-on-demand: tasks on the demo board
// built and verified through the task layer, then run by the task's runtime on the real clock and
// read in volts through the channels' input expressions. Every value read must match its channel's
// input within the board's resolution, and every scan asked for must come; the continuous task's
// count must be what its rate gives over the time it ran.
#include <cmath>
#include <cstdio>
#include <string>

#include "framework/host/statusText.h"
#include "framework/host/tAIVerifyRoad.h"
#include "framework/host/tLibrary.h"
#include "framework/pal/tSSTimeAbsolute.h"
#include "framework/pal/clock.h"
#include "framework/task/tTaskRun.h"
#include "tools/travex/readingTolerance.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
namespace {
constexpr u32 kChannels = 3;
constexpr f64 kInputs[kChannels] = {1.25, -3.5, 7.0};
constexpr u32 kReadTimeoutMs = 2000;
constexpr u32 kOnDemandReads = 3;

std::string volts(f64 v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

// The library loaded, a road on the demo board with Dev1/ai0 to ai2 and their inputs set.
struct tTaskStep {
  explicit tTaskStep(tDemoContext& ctx) : model(ctx.model()) {
    if (!library.load()) {
      failure = library.failure();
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
  // Each channel's value in `scans` scans of `v` against its input, within the board's resolution
  // on the channel's range; what differs goes into `wrong`.
  void compare(const nQVPAL100::tVector<f64>& v, u32 scans, const std::string& which, std::string& wrong) {
    for (u32 c = 0; c < kChannels; ++c) {
      const f64 tolerance = aiTolerance(road->board().model(), road->channel<f64>(c, nAIAttributes::kRangeHigh));
      for (u32 s = 0; s < scans; ++s) {
        if (std::fabs(v[s * kChannels + c] - kInputs[c]) <= tolerance) continue;
        std::string label = which;
        if (scans > 1) label += (label.empty() ? "" : " ") + std::string("scan ") + std::to_string(s + 1);
        label += (label.empty() ? "" : " ") + std::string("ai") + std::to_string(c);
        voltsMatch(label, v[s * kChannels + c], kInputs[c], tolerance, wrong);
        break;
      }
    }
  }
  // False with the line's text naming what differs.
  bool matched(const std::string& wrong, std::string& text) const {
    if (wrong.empty()) return true;
    text = model + ": " + wrong;
    return false;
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
  std::string wrong;
  step.compare(v, n, "", wrong);
  if (step.run) step.stop();
  if (step.failed(text)) return false;
  if (n != 100) {
    text = step.model + ": " + std::to_string(n) + " scans read of 100";
    return false;
  }
  if (!step.matched(wrong, text)) return false;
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
  nQVPAL100::iClock& clock = nQVPAL100::currentClock();
  const u64 started = clock.nowNanoseconds();
  step.start();
  const u64 begin = clock.nowNanoseconds();
  const u32 chunk = rate >= 1000.0 ? static_cast<u32>(rate / 100.0) : 10;  // 10 ms of scans
  f64 sums[kChannels] = {};
  u64 scans = 0;
  nQVPAL100::tVector<f64> v;
  std::string wrong;
  while (step.status.isNotFatal() && clock.nowNanoseconds() - begin < 200'000'000) {
    const u32 n = step.run->readVolts(chunk, kReadTimeoutMs, v, step.status);
    add(v, n, sums);
    if (wrong.empty()) step.compare(v, n, "", wrong);
    scans += n;
  }
  // The board's sample clocks since its start, between two readings of the clock.
  const f64 running = static_cast<f64>(clock.nowNanoseconds() - begin) * 1e-9;
  const u64 clocked = step.road->board().engineScans();
  const f64 elapsed = static_cast<f64>(clock.nowNanoseconds() - started) * 1e-9;
  const u64 buffer = step.road->device<u64>(nAIAttributes::kBufferSize);
  if (step.run) step.stop();
  if (step.failed(text)) return false;
  if (!step.matched(wrong, text)) return false;
  char rateText[32];
  std::snprintf(rateText, sizeof rateText, "%g", rate);
  // The board clocked its scans at the rate from its start to now; every scan read was one of
  // them, and the reads fell behind by no more than the task's buffer and what the kernel's ring
  // and the board's FIFO hold on their way to it (less than the buffer again): further behind, a
  // read would have reported the overflow.
  const f64 due = rate * elapsed;
  char counted[128];
  std::snprintf(counted, sizeof counted, "%llu scans read of %llu clocked (%.0f due in %.4f s)",
                static_cast<unsigned long long>(scans), static_cast<unsigned long long>(clocked), due, elapsed);
  const f64 board = static_cast<f64>(clocked);
  if (board > due + 2.0 || board + 2.0 < rate * running || scans > clocked ||
      static_cast<f64>(scans + 2 * buffer + chunk) < due) {
    text = step.model + ": " + counted + " at " + rateText + " Hz, with a buffer of " + std::to_string(buffer) +
           " scans";
    return false;
  }
  text = step.model + ": " + step.road->channelRange(kChannels) + " continuous at " + rateText + " Hz for 0.2 s: " +
         counted + ", no read reported an overflow; mean " + step.means(sums, scans);
  return true;
}

bool stepAITaskOnDemand(tDemoContext& ctx, std::string& text) {
  tTaskStep step(ctx);
  if (step.failed(text)) return false;
  step.withCompanion();
  step.road->onDemand(step.status);
  step.start();
  std::string reads, wrong;
  u32 read = 0;
  f64 lastStart = 0.0;
  for (u32 r = 0; r < kOnDemandReads && step.status.isNotFatal(); ++r) {
    nQVPAL100::tVector<f64> v;
    const u32 n = step.run->readVolts(1, kReadTimeoutMs, v, step.status);
    if (step.status.isFatal() || n != 1) break;
    ++read;
    step.compare(v, 1, "read " + std::to_string(r + 1), wrong);
    const nQVPAL100::tSSTimeAbsolute& t0 = step.run->getStartTime();
    // Software-timed reads are stamped when read, without an interval.
    const f64 start = nQVPAL100::toSeconds(t0);
    if (wrong.empty() && (step.run->getSampleIntervalSeconds() != 0.0 || start < lastStart))
      wrong = "read " + std::to_string(r + 1) + " is stamped t0 " + std::to_string(start) + " s, dt " +
              std::to_string(step.run->getSampleIntervalSeconds()) + " s after a read at " +
              std::to_string(lastStart) + " s";
    lastStart = start;
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "t0 %llu.%06llu s",
                  static_cast<unsigned long long>(t0.high),
                  static_cast<unsigned long long>((t0.low >> 32) * 1000000ull >> 32));
    reads += std::string(r ? "; " : " ") + "read " + std::to_string(r + 1) + ": " + volts(v[0]) + ", " + volts(v[1]) +
             ", " + volts(v[2]) + " V, " + stamp + ", dt " + volts(step.run->getSampleIntervalSeconds()) + " s";
  }
  if (step.run) step.stop();
  if (step.failed(text)) return false;
  if (read != kOnDemandReads) {
    text = step.model + ": " + std::to_string(read) + " reads of " + std::to_string(kOnDemandReads) + " returned a scan";
    return false;
  }
  if (!step.matched(wrong, text)) return false;
  text = step.model + ": " + step.road->channelRange(kChannels) + " software-timed (inputs " + volts(kInputs[0]) + ", " + volts(kInputs[1]) + ", " +
         volts(kInputs[2]) + " V):" + reads;
  return true;
}
}  // namespace nTravex
