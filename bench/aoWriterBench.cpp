// The memory-mapped DAC writer against raw stores of the same codes to the same emulated register,
// paired in one benchmark: batches of writes of n codes each (n = 1 and 1000), a thousand different
// codes a batch. The baseline stores each code with busWrite16 into the DAC's data register, as the
// writer does through its mapping. The board's DAC-write hook follows every code that reaches the
// DAC on both sides; a batch counts only when every code reached it in order, and no access may go
// astray.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/pairedTiming.h"
#include "bench/ratio.h"
#include "emulator/tBoard.h"
#include "qvtnru/runtime/tAO7xxxMemoryMappedWriter.h"

namespace {
constexpr u32 kDevice = 90;
constexpr u32 kCodesPerBatch = 1000;

// One board for the whole run; its DAC log is off so that memory stays flat.
nTarnEmu::tBoard& board() {
  static std::unique_ptr<nTarnEmu::tBoard> b = [] {
    nTarnEmu::tBoardOptions options = nTarnEmu::tBoardOptions::forProduct(0x18B0, kDevice);
    options.dacLogLimit = 0;
    std::string error;
    return nTarnEmu::tBoard::create(options, error);
  }();
  return *b;
}

std::vector<i16> codes() {
  std::vector<i16> c(kCodesPerBatch);
  for (u32 i = 0; i < kCodesPerBatch; ++i) c[i] = static_cast<i16>(i * 37 + 11);
  return c;
}

void writerAgainstRawStores(benchmark::State& state) {
  const u32 n = static_cast<u32>(state.range(0));
  const u32 writes = kCodesPerBatch / n;
  const std::vector<i16> c = codes();
  nTarnEmu::tBoard& b = board();  // in the device tree before the writer maps it
  nQVMDBG100::tStatus2 status;
  nQVTNP100::tAO7xxxMemoryMappedWriter writer(kDevice, 0, 2, status);
  i32 code = 0;
  nQVPAL100::tBusMapping* mapping = b.bus().map(0, 0, 0, 0, &code);
  if (status.isFatal() || !mapping) {
    state.SkipWithError("writer or window not mapped");
    b.bus().unmap(&mapping, nullptr);
    return;
  }
  const nQVPAL100::tBusAddress dac0 = mapping->base + nTarnEmu::tBoard::kDACDataOffset;
  const u64 stray = nQVPAL100::busStrayAccessCount();
  // The codes that reached DAC 0 in order, and any other.
  u32 arrived = 0;
  u64 wrong = 0;
  b.setDACWriteHook([&](const nTarnEmu::tDACWrite& w) {
    if (w.dac == 0 && arrived < kCodesPerBatch && w.code == static_cast<u16>(c[arrived]))
      ++arrived;
    else
      ++wrong;
  });
  bool everyCode = true;
  auto batch = [&](auto work) {
    arrived = 0;
    const f64 t = nBench::timed(work);
    everyCode = everyCode && arrived == kCodesPerBatch && wrong == 0;
    return t;
  };
  nBench::tPairedTiming timing;
  timing.run(
      state,
      [&] {
        return batch([&] {
          for (u32 k = 0; k < writes; ++k) benchmark::DoNotOptimize(writer.write(c.data() + k * n, n, status));
        });
      },
      [&] {
        return batch([&] {
          for (u32 i = 0; i < kCodesPerBatch; ++i) nQVPAL100::busWrite16(dac0, static_cast<u16>(c[i]));
        });
      });
  b.setDACWriteHook(nullptr);
  b.bus().unmap(&mapping, nullptr);
  if (status.getCode() != 0) state.SkipWithError("write failed");
  else if (!everyCode) state.SkipWithError("a code did not reach the DAC in order");
  else if (nQVPAL100::busStrayAccessCount() != stray) state.SkipWithError("stray register access");
  timing.report(state, kCodesPerBatch, false);
}

const nBench::tGoal kWriterOne("AO writer, 1 code a write, time over raw stores", nBench::eBound::kAtMost, 1.2,
                               [](const nBench::tResults& r) { return r.counter("writerAgainstRawStores/1", "ratio"); });
const nBench::tGoal kWriterMany("AO writer, 1000 codes a write, time over raw stores", nBench::eBound::kAtMost, 1.2,
                                [](const nBench::tResults& r) {
                                  return r.counter("writerAgainstRawStores/1000", "ratio");
                                });
}  // namespace

BENCHMARK(writerAgainstRawStores)->Arg(1)->Arg(1000)->UseManualTime();
