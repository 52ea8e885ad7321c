// The on-demand read paths against what the same data costs without them, on the same machine:
// the FIFO tap's read against a raw loop of status and data register reads on the same emulated
// board, and the DMA tap's ring reads against memcpy of the same bytes, over scan sizes 1 to 16 and
// ring sizes 4 to 4096.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "emulator/tAIFrontEnd.h"
#include "emulator/tBoard.h"
#include "emulator/tKernelCompanion.h"
#include "framework/pal/busAccess.h"
#include "framework/pal/tBus.h"
#include "framework/zrk/tMemMappedZRK.h"
#include "qvtnru/runtime/aiHardwareRegistry.h"
#include "qvtnru/runtime/tAIImmediateDMATap.h"
#include "qvtnru/runtime/tAISubsystem.h"
#include "qvtnru/runtime/tBaseAIImmediateTap.h"

namespace {
constexpr u32 kDevice = 91;
constexpr u32 kScanSizes[] = {1, 4, 16};
constexpr u32 kRingSizes[] = {4, 64, 4096};

// One board with its companion for the whole run.
struct tBench {
  std::unique_ptr<nTarnEmu::tBoard> board;
  std::unique_ptr<nTarnEmu::tKernelCompanion> companion;
  nTarnEmu::tCompanionDevice* device = nullptr;
  nQVTNP100::tAIDeviceRecord* record = nullptr;
};
tBench& bench() {
  static tBench* b = [] {
    auto* t = new tBench;
    std::string error;
    t->board = nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(0x18B0, kDevice), error);
    t->companion = std::make_unique<nTarnEmu::tKernelCompanion>();
    t->device = &t->companion->addBoard(*t->board);
    nQVTNP100::initializeAIHardwareRegistry();
    nQVMDBG100::tStatus2 status;
    t->record = nQVTNP100::acquireAIHardware(kDevice, t->board->deviceGUID(), status);
    return t;
  }();
  return *b;
}

// The FIFO tap configured for scans of `n` samples, read without a convert.
nQVTNP100::tBaseAIImmediateTap* runningTap(u32 n, nQVMDBG100::tStatus2& status) {
  tBench& b = bench();
  if (!b.record) return nullptr;
  nQVTNP100::tAISubsystem& s = *b.record->subsystem;
  s.stop(status);
  s.uncommit(status);
  nTarnEmu::tTapSettings tap;
  tap.convertBeforeRead = 0;
  tap.counts = {n};
  b.device->setTapSettings(tap);
  s.getTap()->reserve(status);
  s.commit(status);
  s.start(status);
  return s.getTap();
}

void fill(u32 n) {
  for (u32 i = 0; i < n; ++i) bench().board->pushFIFOSample(static_cast<u16>(i));
}

void fifoTapRead(benchmark::State& state) {
  const u32 n = static_cast<u32>(state.range(0));
  nQVMDBG100::tStatus2 status;
  nQVTNP100::tBaseAIImmediateTap* tap = runningTap(n, status);
  if (!tap || status.isFatal()) state.SkipWithError("tap not running");
  std::vector<u16> buffer(n);
  for (auto _ : state) {
    fill(n);
    u32 bytes = 0;
    benchmark::DoNotOptimize(tap->read(buffer.data(), n * 2, 1, status, &bytes, 0xFFFFFFFF));
  }
  state.counters["items"] = n;
  state.SetItemsProcessed(state.iterations() * n);
}

// What the tap's loop does for each sample, with nothing around it: a status read, a data read.
void fifoRawRead(benchmark::State& state) {
  const u32 n = static_cast<u32>(state.range(0));
  nTarnEmu::tBoard& board = *bench().board;
  i32 code = 0;
  nQVPAL100::tBusMapping* registers = board.bus().map(0, 0, 0, 0, &code);
  nQVPAL100::tBusMapping* chip = board.bus().map(nQVZRK200::tMemMappedZRK::kWindowIndex, 0, 0, 0, &code);
  if (!registers || !chip) state.SkipWithError("windows not mapped");
  const nQVPAL100::tBusAddress data = registers ? registers->base + 0x1C : 0;
  const nQVPAL100::tBusAddress aiStatus = chip ? chip->base + nQVZRK200::tMemMappedZRK::kAIStatusOffset : 0;
  std::vector<u16> buffer(n);
  for (auto _ : state) {
    fill(n);
    for (u32 i = 0; i < n && !(nQVPAL100::busRead16(aiStatus) & nQVZRK200::tMemMappedZRK::kAIStatusFIFOEmpty); ++i)
      buffer[i] = nQVPAL100::busRead16(data);
    benchmark::DoNotOptimize(buffer.data());
  }
  board.bus().unmap(&chip, nullptr);
  board.bus().unmap(&registers, nullptr);
  state.counters["items"] = n;
  state.SetItemsProcessed(state.iterations() * n);
}

// The ring of `slots` slots of `samples` samples, opened by a DMA tap; the benchmark fills the slot
// the tap reads next itself, as the companion would.
struct tRingRun {
  nQVTNP100::tAIImmediateDMATap tap;
  nTarnEmu::tDMARing* ring = nullptr;
  u16* slots = nullptr;
  u32 samples = 0;
  u32 count = 0;
  u32 next = 0;

  tRingRun(u32 s, u32 p, nQVMDBG100::tStatus2& status) : samples(p), count(s) {
    tBench& b = bench();
    std::vector<nTarnEmu::tScanEntry> list(p, nTarnEmu::tScanEntry{0, 10.0});
    b.board->aiFrontEnd().setScanList(list);
    nTarnEmu::tRingSettings settings;
    settings.slots = s;
    b.device->setRingSettings(settings);
    tap.setDeviceGUID(b.board->deviceGUID());
    tap.openRing(status);
    tap.resetCursors();
    ring = b.device->ring();
    slots = ring ? reinterpret_cast<u16*>(ring->address() + nTarnEmu::tDMARing::kHeaderBytes) : nullptr;
  }
  ~tRingRun() {
    nQVMDBG100::tStatus2 own;
    tap.closeRing(own);
  }
  void produce() {
    u16* slot = slots + static_cast<u64>(next) * samples;
    for (u32 i = samples; i-- > 0;)
      std::atomic_ref<u16>(slot[i]).store(static_cast<u16>(0x100 + i), std::memory_order_release);
    next = next + 1 == count ? 0 : next + 1;
  }
};

// The ring of the benchmark's arguments: samples per scan, then slots.
std::unique_ptr<tRingRun> openRing(benchmark::State& state, nQVMDBG100::tStatus2& status) {
  auto run = std::make_unique<tRingRun>(static_cast<u32>(state.range(1)), static_cast<u32>(state.range(0)), status);
  if (!run->slots || status.isFatal()) state.SkipWithError("ring not open");
  return run;
}

void countScans(benchmark::State& state, u32 samples) {
  state.counters["items"] = 1;
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * samples * 2);
}

void ringRead(benchmark::State& state) {
  nQVMDBG100::tStatus2 status;
  std::unique_ptr<tRingRun> ring = openRing(state, status);
  tRingRun& run = *ring;
  const u32 p = run.samples;
  std::vector<u16> buffer(p);
  for (auto _ : state) {
    run.produce();
    u32 bytes = 0;
    benchmark::DoNotOptimize(run.tap.readScans(buffer.data(), p * 2, 1, status, &bytes, 0));
  }
  if (status.isFatal()) state.SkipWithError("ring read failed");
  countScans(state, p);
}

// The same slots filled the same way, copied out with memcpy.
void ringMemcpy(benchmark::State& state) {
  nQVMDBG100::tStatus2 status;
  std::unique_ptr<tRingRun> ring = openRing(state, status);
  tRingRun& run = *ring;
  const u32 p = run.samples;
  std::vector<u16> buffer(p);
  for (auto _ : state) {
    const u32 slot = run.next;
    run.produce();
    std::memcpy(buffer.data(), run.slots + static_cast<u64>(slot) * p, p * 2);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  countScans(state, p);
}

struct tRatios {
  tRatios() {
    for (u32 n : {1u, 16u}) {
      const std::string a = std::to_string(n);
      nBench::registerRatio("FIFO tap read, " + a + "-sample scans, to raw register reads", "fifoTapRead/" + a,
                            "fifoRawRead/" + a);
    }
    for (u32 p : kScanSizes) {
      for (u32 s : kRingSizes) {
        const std::string args = std::to_string(p) + "/" + std::to_string(s);
        nBench::registerRatio("DMA ring read, " + std::to_string(p) + "-sample scans, " + std::to_string(s) +
                                  " slots, to memcpy",
                              "ringRead/" + args, "ringMemcpy/" + args);
      }
    }
  }
};
const tRatios kRatios;
}  // namespace

BENCHMARK(fifoTapRead)->Arg(1)->Arg(16);
BENCHMARK(fifoRawRead)->Arg(1)->Arg(16);
BENCHMARK(ringRead)->ArgsProduct({{1, 4, 16}, {4, 64, 4096}});
BENCHMARK(ringMemcpy)->ArgsProduct({{1, 4, 16}, {4, 64, 4096}});
