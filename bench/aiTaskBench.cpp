// AI tasks run through the framework's task layer and the loaded library on emulated boards:
//  - a continuous buffered task at the board's highest rate (PCI-7566T, PCI-7351T; one channel) on
//    a virtual clock: the process CPU time of reading 1000 scans (the engine's conversions, the
//    interrupts moving the FIFO, the stream's read) per sample, against memcpy of the same bytes,
//    in turns (bench/pairedTiming.h);
//  - a software-timed read of 1 channel through the task, per sample, against the immediate tap's
//    read of bench/aiReadBench.cpp (fifoTapReadWithFill/1), as a ratio of the same run.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/keptFixture.h"
#include "bench/pairedTiming.h"
#include "bench/ratio.h"
#include "emulator/tKernelCompanion.h"
#include "framework/host/statusText.h"
#include "framework/host/tAIVerifyRoad.h"
#include "framework/pal/clock.h"
#include "framework/task/tTaskRun.h"

namespace {
using nQVMDBG100::tStatus2;
using namespace nQVMHST100::nAIAttributes;
constexpr u32 kScans = 1000;

f64 cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<f64>(t.tv_sec) + static_cast<f64>(t.tv_nsec) * 1e-9;
}

// A running task on a board; ok() when it runs.
struct tRunning {
  explicit tRunning(const char* model, bool onDemand = true) : road(model) {
    if (!library.module || !road.ready()) return;
    road.board().setInputVoltage(0, 1.5);
    if (!nTarnEmu::tKernelCompanion::current()) companion = std::make_unique<nTarnEmu::tKernelCompanion>();
    nTarnEmu::tKernelCompanion::current()->addBoard(road.board());
    road.addChannels(1, status);
    if (onDemand) {
      road.onDemand(status);
    } else {
      road.sampleClock(1000.0, kContinuous, 1000, status);
      road.task().verify(status);
      const f64 rate = road.timing<f64>(kMaxSampleRate);
      road.sampleClock(rate, kContinuous, 1000, status);
      road.task().setDeviceAttribute<u64>(kBufferSize, 100 * kScans, status);
    }
    road.task().verify(status);
    run = std::make_unique<nQVMTSK100::tTaskRun>(road.task());
    run->commit(status);
    run->start(status);
  }
  ~tRunning() {
    run.reset();
    if (nTarnEmu::tKernelCompanion* c = nTarnEmu::tKernelCompanion::current()) c->removeBoard(road.board());
  }
  bool ok() const { return library.module && run && run->isRunning() && status.getCode() == 0; }
  std::string why() const { return road.ready() ? nQVMHST100::statusText(status) : road.failure(); }
  nBench::tLoadedLibrary library;  // before the road: the road needs the library's classes
  nQVMHST100::tAIVerifyRoad road;
  std::unique_ptr<nTarnEmu::tKernelCompanion> companion;  // when the process has none
  std::unique_ptr<nQVMTSK100::tTaskRun> run;
  tStatus2 status;
};

struct tOnDemand : tRunning {
  tOnDemand() : tRunning("PCI-7566T") {}
};

void continuousTaskAgainstMemcpy(benchmark::State& state, const char* model) {
  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock use(clock);
  nBench::releaseKept();  // its road enters Dev1 as well
  tRunning task(model, false);
  if (!task.ok()) return state.SkipWithError(("the task does not run: " + task.why()).c_str());
  nQVPAL100::tVector<u8> raw;
  std::vector<u8> from(kScans * 2, 0x5A), to(kScans * 2);
  nBench::tPairedTiming timing;
  timing.run(
      state,
      [&] {
        const f64 t0 = cpuSeconds();
        task.run->readRaw(kScans, 1000, raw, task.status);
        return cpuSeconds() - t0;
      },
      [&] {
        return nBench::timed([&] {
          std::memcpy(to.data(), from.data(), from.size());
          benchmark::DoNotOptimize(to.data());
        });
      });
  if (task.status.getCode() != 0) state.SkipWithError("a read failed");
  timing.report(state, kScans, false);
  state.counters["items"] = kScans;
}

void onDemandTaskRead(benchmark::State& state) {
  tRunning* task = &nBench::kept<tOnDemand>();
  if (!task->ok()) return state.SkipWithError(("the task does not run: " + task->why()).c_str());
  nQVPAL100::tVector<u8> raw;
  for (auto _ : state) task->run->readRaw(1, 1000, raw, task->status);
  if (task->status.getCode() != 0) state.SkipWithError("a read failed");
  state.counters["items"] = 1;
  state.SetItemsProcessed(state.iterations());
}

const nBench::tRatio kOnDemand("AI on-demand read of 1 channel through the task over the immediate tap's read",
                               "onDemandTaskRead", "fifoTapReadWithFill/1");

struct tFigures {
  tFigures() {
    nBench::addFigure("AI continuous task at the PCI-7566T's highest rate, CPU time per sample over memcpy",
                      [](const nBench::tResults& r) { return r.counter("continuousTaskAgainstMemcpy/PCI_7566T", "ratio"); });
    nBench::addFigure("AI continuous task at the PCI-7351T's highest rate, CPU time per sample over memcpy",
                      [](const nBench::tResults& r) { return r.counter("continuousTaskAgainstMemcpy/PCI_7351T", "ratio"); });
  }
};
const tFigures kFigures;
}  // namespace

BENCHMARK_CAPTURE(continuousTaskAgainstMemcpy, PCI_7566T, "PCI-7566T")->UseManualTime()->Iterations(50);
BENCHMARK_CAPTURE(continuousTaskAgainstMemcpy, PCI_7351T, "PCI-7351T")->UseManualTime()->Iterations(50);
BENCHMARK(onDemandTaskRead);
