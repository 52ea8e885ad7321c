// An on-demand output task of two channels through the framework's task layer and the loaded
// library, on an emulated PCI-7432T, output limits -10 V and 10 V, the DAC writer (manager kind 1):
//  - 1000 updates through the output writer and the channels' expressions against the library's
//    memory-mapped writers of the two DACs storing the same codes, computed beforehand (the
//    baseline: one memory-mapped write a code); every code must reach its DAC in order on both
//    sides;
//  - the task's verification (its experts' prepare and commit) with nothing changed since the last
//    one against the verification after a change of both channels' output limits.
// Each pair is timed in turns in one run (bench/pairedTiming.h).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "bench/keptFixture.h"
#include "bench/pairedTiming.h"
#include "bench/ratio.h"
#include "framework/task/tOutputWriter.h"
#include "framework/task/tTaskRun.h"
#include "qvtnru/runtime/tAO7xxxMemoryMappedWriter.h"
#include "tools/travex/aoStepStart.h"

namespace {
using nBench::timed;
using nBench::tPairedTiming;
using nQVMDBG100::tStatus2;
using namespace nQVMHST100::nAOTask;
constexpr u32 kUpdates = 1000;

struct tBench {
  nBench::tLoadedLibrary library;
  nQVMHST100::tAIVerifyRoad road{"PCI-7432T"};
  tStatus2 status;
  std::unique_ptr<nQVMTSK100::tOutputWriter> writer;
  std::unique_ptr<nQVMTSK100::tTaskRun> run;
  f64 limit = 10.0;
  tBench() {
    if (!road.ready()) return;
    nQVMTSK100::tTask& task = road.task();
    buildOnDemandTask(road, kDACWriterKind, status);
    task.verify(status);
    run = std::make_unique<nQVMTSK100::tTaskRun>(task);
    run->commit(status);
    run->start(status);
    writer = std::make_unique<nQVMTSK100::tOutputWriter>(task, status);
  }
  bool verified() const { return road.ready() && status.getCode() == 0; }
  bool ok() const { return writer && verified(); }
  void setLimits(f64 high) {
    limit = high;
    setOutputLimits(road, high, status);
  }
};
tBench& bench() { return nBench::kept<tBench>(); }

// The volts of update i on channel k, and the code the DAC takes for them.
f64 voltsOf(u32 i, u32 k) { return (k ? -1.0 : 1.0) * static_cast<f64>(i % 9); }
u16 codeOf(f64 volts, const nTarnEmu::tBoardModel& model) {
  const i64 half = i64{1} << (model.dacBits - 1);
  i64 code = std::llround(volts / model.aoFullScale * static_cast<f64>(half));
  if (model.dacCoding == nTarnEmu::tDACCoding::kOffsetBinary) code += half;
  return static_cast<u16>(code);
}

void writerAgainstMemoryMappedWrites(benchmark::State& state) {
  tBench& b = bench();
  if (!b.ok()) return state.SkipWithError("the task does not run");
  nTarnEmu::tBoard& board = b.road.board();
  std::vector<f64> volts(kUpdates * kChannels);
  std::vector<i16> codes(kUpdates * kChannels);
  for (u32 i = 0; i < kUpdates; ++i)
    for (u32 k = 0; k < kChannels; ++k) {
      volts[i * kChannels + k] = voltsOf(i, k);
      codes[i * kChannels + k] = static_cast<i16>(codeOf(voltsOf(i, k), board.model()));
    }
  tStatus2 status;
  nQVTNP100::tAO7xxxMemoryMappedWriter dac0(board.deviceNumber(), 0, kChannels, status);
  nQVTNP100::tAO7xxxMemoryMappedWriter dac1(board.deviceNumber(), 1, kChannels, status);
  if (status.isFatal()) return state.SkipWithError("the memory-mapped writers do not map");
  // Every code of a batch must reach its DAC in order, on both sides.
  u32 arrived[kChannels] = {};
  u64 wrong = 0;
  board.setDACWriteHook([&](const nTarnEmu::tDACWrite& w) {
    u32& n = arrived[w.dac < kChannels ? w.dac : 0];
    if (w.dac < kChannels && n < kUpdates && w.code == static_cast<u16>(codes[n * kChannels + w.dac]))
      ++n;
    else
      ++wrong;
  });
  bool everyCode = true;
  auto batch = [&](auto work) {
    for (u32& n : arrived) n = 0;
    const f64 t = timed(work);
    for (u32 n : arrived) everyCode = everyCode && n == kUpdates;
    everyCode = everyCode && wrong == 0;
    return t;
  };
  tPairedTiming timing;
  timing.run(
      state,
      [&] {
        return batch([&] {
          for (u32 i = 0; i < kUpdates; ++i) b.writer->write(volts.data() + i * kChannels, kChannels, b.status);
        });
      },
      [&] {
        return batch([&] {
          for (u32 i = 0; i < kUpdates; ++i) {
            dac0.write(&codes[i * kChannels], 1, status);
            dac1.write(&codes[i * kChannels + 1], 1, status);
          }
        });
      });
  board.setDACWriteHook(nullptr);
  if (b.status.getCode() != 0 || status.getCode() != 0)
    return state.SkipWithError(("a write failed: " + std::to_string(b.status.getCode()) + " " + b.status.getFile() + ":" + std::to_string(b.status.getLine())).c_str());
  if (!everyCode) return state.SkipWithError("a code did not reach its DAC in order");
  timing.report(state, kUpdates, false);
}

void unchangedAgainstChangedVerification(benchmark::State& state) {
  tBench& b = bench();
  if (!b.verified()) return state.SkipWithError(("the task does not run: " + std::to_string(b.status.getCode())).c_str());
  nQVMTSK100::tTask& task = b.road.task();
  // The limits change only while the task does not run.
  tStatus2 stop;
  b.run->stop(stop);
  b.run->uncommit(stop);
  tPairedTiming timing;
  timing.run(
      state, [&] { return timed([&] { task.verify(b.status); }); },
      [&] {
        b.setLimits(b.limit == 10.0 ? 9.0 : 10.0);  // both above the updates' 8 V
        return timed([&] { task.verify(b.status); });
      });
  // Running again for the updates, whichever benchmark comes next.
  b.run->commit(stop);
  b.run->start(stop);
  if (b.status.getCode() != 0 || stop.getCode() != 0) return state.SkipWithError("verification failed");
  timing.report(state, kChannels, false);
}

struct tFigures {
  tFigures() {
    nBench::addGoal("AO on-demand updates of 2 channels through the output writer, time over memory-mapped writes",
                    nBench::eBound::kAtMost, 3.0,
                    [](const nBench::tResults& r) { return r.counter("writerAgainstMemoryMappedWrites", "ratio"); });
    nBench::addFigure("AO verification of 2 channels with nothing changed, time over the one after a limit change",
                      [](const nBench::tResults& r) {
                        return r.counter("unchangedAgainstChangedVerification", "ratio");
                      });
  }
};
const tFigures kFigures;
}  // namespace

BENCHMARK(writerAgainstMemoryMappedWrites)->UseManualTime();
BENCHMARK(unchangedAgainstChangedVerification)->UseManualTime();
