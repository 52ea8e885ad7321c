// The buffer output stream of a continuous two-channel AO task (no regeneration) on an emulated
// PCI-7432T, its FIFO fed on the update engine's interrupt, on the virtual clock: batches of 1000
// aggregates from the application's buffer of codes written through the stream, the engine taking
// them into the DACs as the writes' waits let the time pass. Two baselines of the same codes, each
// paired with the stream in one run (bench/pairedTiming.h):
//  - raw stores: each aggregate's two codes stored straight into the same board's DAC 0 and DAC 1
//    data registers, one busWrite16 a code through a mapping of the board's register window (what
//    the DACs must take, without the stream, FIFO or update engine); the DAC log must show every
//    code in order;
//  - memcpy of the batch's bytes.
// The ratio is the stream's time per aggregate over the baseline's, with the stream's aggregates
// per second beside it. The stream's side checks that it never ran dry and that the DACs took its
// codes in order.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/keptFixture.h"
#include "bench/pairedTiming.h"
#include "bench/ratio.h"
#include "framework/pal/busAccess.h"
#include "framework/pal/clock.h"
#include "framework/streams/iOutputStreamPrimitiveSupervisor.h"
#include "framework/task/tOutputWriter.h"
#include "framework/task/tTaskRun.h"
#include "tools/travex/aoStepStart.h"

namespace {
using nQVMDBG100::tStatus2;
using namespace nQVMHST100::nAOTask;
constexpr u32 kAggregatesPerBatch = 1000;
constexpr u32 kBufferAggregates = 1000;
constexpr f64 kRate = 100000.0;  // 100 updates a millisecond: a wait of the stream frees 100
constexpr u32 kBufferSize = 6253;
constexpr u32 kRegeneration = 5203;
constexpr i32 kRegenerationNotAllowed = 10158;
constexpr u32 kTransferMechanism = 308;

// Aggregates `first` on: each channel's code counts up by one an aggregate.
void fillAggregates(std::vector<u16>& codes, u64 first) {
  for (u32 i = 0; i < kAggregatesPerBatch; ++i) {
    codes[2 * i] = static_cast<u16>(first + i);
    codes[2 * i + 1] = static_cast<u16>(first + i + 0x8000);
  }
}

// Whether the DAC log continues `first`'s codes of fillAggregates in order from its start.
bool logContinues(const std::vector<nTarnEmu::tDACWrite>& log, std::size_t entries, u64 first) {
  if (log.size() != entries) return false;
  for (std::size_t i = 0; i < log.size(); ++i) {
    const u16 expected = static_cast<u16>(first + i / 2 + (i % 2 ? 0x8000 : 0));
    if (log[i].dac != i % 2 || log[i].code != expected) return false;
  }
  return true;
}

enum class eBaseline { kRawStores, kMemcpy };

void streamAgainst(benchmark::State& state, eBaseline baseline) {
  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock use(clock);
  nBench::releaseKept();  // its road enters Dev1 as well
  nBench::tLoadedLibrary library;
  bool inOrder = true;
  tStatus2 status;
  {
    nQVMHST100::tAIVerifyRoad road("PCI-7432T");
    if (!library.module || !road.ready()) return state.SkipWithError("no library or board");
    nQVMTSK100::tTask& task = road.task();
    task.getManager().setManagerKind(kDACWriterKind);
    for (u32 k = 0; k < kChannels; ++k) task.addChannel(outputChannel(k), status);
    road.setOnChannels<i32>(kTransferMechanism, nQVMHST100::nAIAttributes::kInterrupts, status);
    setOutputLimits(road, 10.0, status);
    road.sampleClock(kRate, nQVMHST100::nAIAttributes::kContinuous, kBufferAggregates, status);
    task.setDeviceAttribute<u64>(kBufferSize, kBufferAggregates, status);
    task.setDeviceAttribute<i32>(kRegeneration, kRegenerationNotAllowed, status);
    task.verify(status);
    nQVMTSK100::tTaskRun taskRun(task);
    taskRun.commit(status);
    nQVMSRL100::iOutputStream* stream = nullptr;
    {
      nQVMTSK100::tOutputWriter writer(task, status);
      nQVMRL110::iRuntime& runtime = task.getRuntime();
      nQVMRL100::iPrimitiveSupervisor* s =
          writer.getPrimitiveCount() ? runtime.getPrimitiveSupervisor(writer.getPrimitiveID(0), status) : nullptr;
      auto* supervisor = nQVORB100::castTo<nQVMSRL100::iOutputStreamPrimitiveSupervisor>(s);
      stream = supervisor ? supervisor->getStream(status) : nullptr;
    }
    std::vector<u16> codes(2 * kAggregatesPerBatch);
    std::vector<u16> copy(codes.size());
    u64 written = 0;
    if (stream) {  // the buffer filled before the start
      fillAggregates(codes, written);
      stream->write(2 * kBufferAggregates, kChannels, codes.data(), nullptr, status);
      written += kBufferAggregates;
    }
    taskRun.start(status);
    if (!stream || status.isFatal()) {
      state.SkipWithError("the task did not start");
    } else {
      nTarnEmu::tBoard& board = road.board();
      i32 code = 0;
      nQVPAL100::tBusMapping* registers = board.bus().map(0, 0, 0, 0, &code);
      const nQVPAL100::tBusAddress dac0 = registers ? registers->base + nTarnEmu::tBoard::kDACDataOffset : 0;
      const nQVPAL100::tBusAddress dac1 = dac0 + 2;
      bool stored = registers != nullptr;
      nBench::tPairedTiming timing;
      timing.run(
          state,
          [&] {
            board.clearDACLog();
            fillAggregates(codes, written);
            const f64 t = nBench::timed(
                [&] { stream->write(2 * kAggregatesPerBatch, kChannels, codes.data(), nullptr, status); });
            written += kAggregatesPerBatch;
            // What the DACs took during the batch follows on without a gap.
            const std::vector<nTarnEmu::tDACWrite> log = board.dacLog();
            for (std::size_t i = 2; i < log.size() && inOrder; i += 2)
              inOrder = log[i].dac == log[i - 2].dac && log[i].code == static_cast<u16>(log[i - 2].code + 1);
            return t;
          },
          [&] {
            fillAggregates(codes, written);
            if (baseline == eBaseline::kMemcpy) {
              return nBench::timed([&] {
                std::memcpy(copy.data(), codes.data(), codes.size() * sizeof(u16));
                benchmark::DoNotOptimize(copy.data());
                benchmark::ClobberMemory();
              });
            }
            board.clearDACLog();
            const f64 t = nBench::timed([&] {
              for (u32 i = 0; i < kAggregatesPerBatch; ++i) {
                nQVPAL100::busWrite16(dac0, codes[2 * i]);
                nQVPAL100::busWrite16(dac1, codes[2 * i + 1]);
              }
            });
            stored = stored && logContinues(board.dacLog(), codes.size(), written);
            return t;
          });
      const bool dry = board.updateEngineState().underflow;
      if (status.isFatal()) state.SkipWithError("a write failed");
      else if (dry) state.SkipWithError("the stream ran dry");
      else if (!inOrder) state.SkipWithError("the DACs did not take the codes in order");
      else if (!stored) state.SkipWithError("the raw stores did not reach the DACs in order");
      board.bus().unmap(&registers, nullptr);
      timing.report(state, kAggregatesPerBatch, false);
      state.counters["stream_aggregates_per_s"] = timing.library > 0 ?
          static_cast<f64>(timing.ratios.size()) * kAggregatesPerBatch / timing.library : 0.0;
    }
    tStatus2 down;
    taskRun.stop(down);
    taskRun.uncommit(down);
  }
}

struct tFigures {
  tFigures() {
    nBench::addGoal("AO buffer output stream into the DACs, time per aggregate over two raw emulated DAC stores",
                    nBench::eBound::kAtMost, 1.5,
                    [](const nBench::tResults& r) { return r.counter("streamAgainst/raw_stores", "ratio"); });
    nBench::addFigure("AO buffer output stream into the DACs, time per aggregate over memcpy's of the same bytes",
                      [](const nBench::tResults& r) { return r.counter("streamAgainst/memcpy", "ratio"); });
    nBench::addFigure("AO buffer output stream into the DACs, aggregates per second (virtual clock)",
                      [](const nBench::tResults& r) {
                        return r.counter("streamAgainst/raw_stores", "stream_aggregates_per_s");
                      });
  }
};
const tFigures kFigures;
}  // namespace

BENCHMARK_CAPTURE(streamAgainst, raw_stores, eBaseline::kRawStores)->UseManualTime();
BENCHMARK_CAPTURE(streamAgainst, memcpy, eBaseline::kMemcpy)->UseManualTime();
