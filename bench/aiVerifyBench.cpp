// The verification of a full task through the framework's task layer and the loaded library, on an
// emulated PCI-7566T with 16 channels, finite at 1 kHz:
//  - the device expert's commit after one attribute change of every channel (its range, which the
//    commit settles again), per channel, against writing the records that commit publishes to a
//    buffer in their wire form (writeExternal) in the same run;
//  - a commit with nothing changed since the last one against the commit after the changes (both
//    keep every route as it was, so each reuses the route plans of the commit before).
// Each iteration changes the ranges untimed, then times the commit and the records' writing in
// turns (bench/pairedTiming.h).
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "bench/keptFixture.h"
#include "bench/pairedTiming.h"
#include "bench/ratio.h"
#include "framework/host/tAIVerifyRoad.h"
#include "framework/orb/tBufferObjectWriter.h"

namespace {
using nBench::timed;
using nBench::tPairedTiming;
using nQVMDBG100::tStatus2;
constexpr u32 kChannels = 16;

// Every record the task's experts hand over or change, once each.
class tRecords final : public nQVMTSK100::iRecordListener {
 public:
  void recordHandedOver(const nQVMRL100::iPrimitiveSettings& settings) override { records.insert(&settings); }
  std::set<const nQVMRL100::iPrimitiveSettings*> records;
};

struct tBench {
  nBench::tLoadedLibrary library;
  nQVMHST100::tAIVerifyRoad road{"PCI-7566T"};
  tRecords published;
  tStatus2 status;
  bool high = true;
  tBench() {
    if (!road.ready()) return;
    road.addChannels(kChannels, status);
    road.sampleClock(1000.0, nQVMHST100::nAIAttributes::kFinite, 100, status);
    road.task().getManager().setRecordListener(&published);
    road.task().verify(status);
    road.task().getManager().setRecordListener(nullptr);
  }
  bool ok() const { return road.ready() && status.getCode() == 0 && !published.records.empty(); }
  // Why the task does not verify.
  std::string failure() const {
    return "the task does not verify: " + (road.ready() ? nQVMHST100::statusText(status) : road.failure());
  }
  nQVMEL200::iDeviceExpert& expert() { return *road.task().getDeviceExpert(0); }
  // A new range on every channel: 10 V and 5 V in turns.
  void changeEveryChannel() {
    high = !high;
    road.setOnChannels<f64>(nQVMHST100::nAIAttributes::kRangeHigh, high ? 10.0 : 5.0, status);
  }
  // The seconds the device expert's commit takes.
  f64 commit() {
    return timed([&] { expert().commit(status); });
  }
};
tBench& bench() { return nBench::kept<tBench>(); }

void commitAgainstRecordWrites(benchmark::State& state) {
  tBench& b = bench();
  if (!b.ok()) return state.SkipWithError(b.failure().c_str());
  nQVORB100::tBufferObjectWriter writer;
  tPairedTiming timing;
  timing.run(
      state,
      [&] {
        b.changeEveryChannel();
        return b.commit();
      },
      [&] {
        return timed([&] {
          nQVORB100::tBufferObjectWriter w;
          for (const nQVMRL100::iPrimitiveSettings* r : b.published.records) r->writeExternal(w, b.status);
          benchmark::DoNotOptimize(w.data());
        });
      });
  if (b.status.getCode() != 0) state.SkipWithError("commit failed");
  timing.report(state, kChannels, false);
  state.counters["records"] = static_cast<f64>(b.published.records.size());
}

void unchangedAgainstChangedCommit(benchmark::State& state) {
  tBench& b = bench();
  if (!b.ok()) return state.SkipWithError(b.failure().c_str());
  tPairedTiming timing;
  timing.run(
      state, [&] { return b.commit(); },
      [&] {
        b.changeEveryChannel();
        return b.commit();
      });
  if (b.status.getCode() != 0) state.SkipWithError("commit failed");
  timing.report(state, kChannels, false);
}

struct tFigures {
  tFigures() {
    nBench::addFigure("AI commit of 16 channels after a range change on each, time over writing its published records",
                      [](const nBench::tResults& r) { return r.counter("commitAgainstRecordWrites", "ratio"); });
    nBench::addGoal("AI re-commit of 16 channels with nothing changed, time over the commit after the changes",
                    nBench::eBound::kAtMost, 0.3,
                    [](const nBench::tResults& r) { return r.counter("unchangedAgainstChangedCommit", "ratio"); });
  }
};
const tFigures kFigures;
}  // namespace

BENCHMARK(commitAgainstRecordWrites)->UseManualTime();
BENCHMARK(unchangedAgainstChangedCommit)->UseManualTime();
