// AI tasks run through the framework's task layer and the loaded library on emulated boards:
//  - a continuous buffered task at the board's highest rate (PCI-7566T, PCI-7351T; one channel) on
//    a virtual clock: the process CPU time of reading 1000 scans (the engine's conversions, the
//    interrupts moving the FIFO, the stream's read) per sample, against memcpy of the bytes it
//    delivered, in turns (bench/pairedTiming.h); every read must deliver its 1000 scans, each the
//    code of the input;
//  - a software-timed read of 1 channel through the task (PCI-7566T), per sample, against the raw
//    register loop of bench/rawFIFOReader.h on the same board doing the same work: a convert strobe,
//    then the status and data reads of the one sample, in turns (bench/pairedTiming.h); on both
//    sides every read must convert once and deliver the code of the input.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/keptFixture.h"
#include "bench/pairedTiming.h"
#include "bench/ratio.h"
#include "bench/rawFIFOReader.h"
#include "emulator/tAIFrontEnd.h"
#include "emulator/tBoard.h"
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

// The code every sample of ai0 converts to, as the board's front end gives it.
u16 expectedCode(nTarnEmu::tBoard& board) {
  const std::vector<nTarnEmu::tScanEntry> list = board.aiFrontEnd().scanList();
  return board.aiFrontEnd().codeOf(list.empty() ? nTarnEmu::tScanEntry{board.selectedInputChannel(), 0.0} : list[0]);
}

// Whether `raw` holds `scans` samples of `code`.
bool holds(const nQVPAL100::tVector<u8>& raw, u32 scans, u16 code) {
  if (raw.size() != 2 * std::size_t{scans}) return false;
  for (u32 i = 0; i < scans; ++i)
    if ((raw[2 * i] | raw[2 * i + 1] << 8) != code) return false;
  return true;
}

// The baseline copies the bytes the read delivered once a batch; a batch times kCopies copies in
// the same process CPU clock as the read and counts one, so that the clock's own cost drops out.
void continuousTaskAgainstMemcpy(benchmark::State& state, const char* model) {
  constexpr u32 kCopies = 1000;
  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock use(clock);
  nBench::releaseKept();  // its road enters Dev1 as well
  tRunning task(model, false);
  if (!task.ok()) return state.SkipWithError(("the task does not run: " + task.why()).c_str());
  const u16 code = expectedCode(task.road.board());
  nQVPAL100::tVector<u8> raw;
  std::vector<u8> to(kScans * 2);
  bool delivered = true;
  nBench::tPairedTiming timing;
  timing.run(
      state,
      [&] {
        const f64 t0 = cpuSeconds();
        const u32 n = task.run->readRaw(kScans, 1000, raw, task.status);
        const f64 t = cpuSeconds() - t0;
        delivered = delivered && n == kScans && holds(raw, kScans, code);
        return t;
      },
      [&] {
        const f64 t0 = cpuSeconds();
        for (u32 k = 0; k < kCopies; ++k) {
          std::memcpy(to.data(), raw.data(), to.size() < raw.size() ? to.size() : raw.size());
          benchmark::ClobberMemory();
        }
        return (cpuSeconds() - t0) / kCopies;
      });
  if (task.status.getCode() != 0) state.SkipWithError("a read failed");
  else if (!delivered) state.SkipWithError("a read did not deliver its scans of the input");
  timing.report(state, kScans, false);
  state.counters["items"] = kScans;
}

void onDemandTaskAgainstRaw(benchmark::State& state) {
  constexpr u32 kReads = 1000;
  tRunning* task = &nBench::kept<tOnDemand>();
  if (!task->ok()) return state.SkipWithError(("the task does not run: " + task->why()).c_str());
  nTarnEmu::tBoard& board = task->road.board();
  const nBench::tRawFIFOReader rawReader(board);
  if (!rawReader.mapped()) return state.SkipWithError("the board's windows do not map");
  const u16 code = expectedCode(board);
  nQVPAL100::tVector<u8> raw;
  u16 sample = 0;
  bool delivered = true;
  // A batch of reads; each must convert once and deliver the input's code.
  auto batch = [&](auto read) {
    const u64 before = board.conversionCount();
    const f64 t = nBench::timed([&] {
      for (u32 k = 0; k < kReads; ++k) delivered = read() && delivered;
    });
    delivered = delivered && board.conversionCount() - before == kReads;
    return t;
  };
  nBench::tPairedTiming timing;
  timing.run(
      state,
      [&] { return batch([&] { return task->run->readRaw(1, 1000, raw, task->status) == 1 && holds(raw, 1, code); }); },
      [&] { return batch([&] { return rawReader.convertAndReadScan(&sample, 1) == 1 && sample == code; }); });
  if (task->status.getCode() != 0) state.SkipWithError("a read failed");
  else if (!delivered) state.SkipWithError("a read did not convert once and deliver the input's code");
  timing.report(state, kReads, false);
}

struct tFigures {
  tFigures() {
    nBench::addFigure("AI on-demand read of 1 channel through the task, time over the raw convert and read on the same board",
                      [](const nBench::tResults& r) { return r.counter("onDemandTaskAgainstRaw", "ratio"); });
    nBench::addFigure("AI continuous task at the PCI-7566T's highest rate, CPU time per sample over memcpy",
                      [](const nBench::tResults& r) { return r.counter("continuousTaskAgainstMemcpy/PCI_7566T", "ratio"); });
    nBench::addFigure("AI continuous task at the PCI-7351T's highest rate, CPU time per sample over memcpy",
                      [](const nBench::tResults& r) { return r.counter("continuousTaskAgainstMemcpy/PCI_7351T", "ratio"); });
    nBench::addGoal("AI continuous task, 1 channel at the PCI-7351T's highest rate, CPU ns a sample, count and values checked",
                    nBench::eBound::kAtMost, 25.0,
                    [](const nBench::tResults& r) { return r.counter("continuousTaskAgainstMemcpy/PCI_7351T", "library_ns"); });
  }
};
const tFigures kFigures;
}  // namespace

BENCHMARK_CAPTURE(continuousTaskAgainstMemcpy, PCI_7566T, "PCI-7566T")->UseManualTime()->Iterations(50);
BENCHMARK_CAPTURE(continuousTaskAgainstMemcpy, PCI_7351T, "PCI-7351T")->UseManualTime()->Iterations(50);
BENCHMARK(onDemandTaskAgainstRaw)->UseManualTime();
