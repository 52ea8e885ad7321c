// The memory-mapped DAC writer against raw stores to the same emulated register window.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "emulator/tBoard.h"
#include "qvtnru/runtime/tAO7xxxMemoryMappedWriter.h"

namespace {
constexpr u32 kDevice = 90;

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

std::vector<i16> codes(u32 n) {
  std::vector<i16> c(n);
  for (u32 i = 0; i < n; ++i) c[i] = static_cast<i16>(i * 37);
  return c;
}

void writerWrite(benchmark::State& state) {
  board();
  const u32 n = static_cast<u32>(state.range(0));
  const std::vector<i16> c = codes(n);
  nQVMDBG100::tStatus2 status;
  nQVTNP100::tAO7xxxMemoryMappedWriter writer(kDevice, 0, 2, status);
  if (status.isFatal()) state.SkipWithError("writer not mapped");
  for (auto _ : state) benchmark::DoNotOptimize(writer.write(c.data(), n, status));
  state.counters["items"] = n;
  state.SetItemsProcessed(state.iterations() * n);
}

void rawStore(benchmark::State& state) {
  const u32 n = static_cast<u32>(state.range(0));
  const std::vector<i16> c = codes(n);
  i32 code = 0;
  nQVPAL100::tBusMapping* mapping = board().bus().map(0, 0, 0, 0, &code);
  if (!mapping) state.SkipWithError("window not mapped");
  const nQVPAL100::tBusAddress dac0 = mapping ? mapping->base + 0x18 : 0;
  for (auto _ : state) {
    for (u32 i = 0; i < n; ++i) nQVPAL100::busWrite16(dac0, static_cast<u16>(c[i]));
  }
  board().bus().unmap(&mapping, nullptr);
  state.counters["items"] = n;
  state.SetItemsProcessed(state.iterations() * n);
}
}  // namespace

BENCHMARK(writerWrite)->Arg(1)->Arg(1000);
BENCHMARK(rawStore)->Arg(1)->Arg(1000);

static const nBench::tGoal kWriterOne("AO writer, 1 code, time over raw stores", nBench::eBound::kAtMost, 1.2,
                                      [](const nBench::tResults& r) { return r.timeRatio("writerWrite/1", "rawStore/1"); });
static const nBench::tGoal kWriterMany("AO writer, 1000 codes, time over raw stores", nBench::eBound::kAtMost, 1.2,
                                       [](const nBench::tResults& r) {
                                         return r.timeRatio("writerWrite/1000", "rawStore/1000");
                                       });
