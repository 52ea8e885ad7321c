// The on-demand read paths against what the same data costs without them, on the same machine:
//  - the FIFO tap's read (the plain routine, no convert) against a raw loop that makes the register
//    accesses the routine must make: per sample a status read and a data read, then the ADC-error
//    and overflow status reads;
//  - the DMA tap's ring reads against memcpy of the same slots in contiguous runs, as bandwidths.
// The FIFO fill and the ring's producer run outside the timed region: each iteration fills a batch
// untimed and times reading it scan by scan. The figures with the fill included are there too,
// labelled as such. Each benchmark checks that it delivered what it timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/keptFixture.h"
#include "bench/pairedTiming.h"
#include "bench/ratio.h"
#include "emulator/tAIFrontEnd.h"
#include "emulator/tBoard.h"
#include "emulator/tKernelCompanion.h"
#include "framework/pal/busAccess.h"
#include "framework/pal/clock.h"
#include "framework/pal/tBus.h"
#include "framework/zrk/tMemMappedZRK.h"
#include "qvtnru/runtime/aiHardwareRegistry.h"
#include "qvtnru/runtime/tAIImmediateDMATap.h"
#include "qvtnru/runtime/tAISubsystem.h"
#include "qvtnru/runtime/tBaseAIImmediateTap.h"

namespace {
using nQVZRK200::tMemMappedZRK;
using nBench::timed;
using nBench::tPairedTiming;
constexpr u32 kDevice = 91;
constexpr u32 kForever = 0xFFFFFFFF;



// One board with its companion and the library's AI hardware record of it, kept between
// benchmarks.
struct tBench {
  tBench() {
    std::string error;
    board = nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(0x18B0, kDevice), error);
    companion = std::make_unique<nTarnEmu::tKernelCompanion>();
    device = &companion->addBoard(*board);
    nQVTNP100::initializeAIHardwareRegistry();
    nQVMDBG100::tStatus2 status;
    record = nQVTNP100::acquireAIHardware(kDevice, board->deviceGUID(), status);
  }
  ~tBench() {
    nQVMDBG100::tStatus2 dropped;
    if (record) {
      record->subsystem->stop(dropped);
      record->subsystem->uncommit(dropped);
      nQVTNP100::releaseAIHardware(kDevice, dropped);
    }
    nQVTNP100::tearDownAIHardwareRegistry();
    companion->removeBoard(*board);
  }
  std::unique_ptr<nTarnEmu::tBoard> board;
  std::unique_ptr<nTarnEmu::tKernelCompanion> companion;
  nTarnEmu::tCompanionDevice* device = nullptr;
  nQVTNP100::tAIDeviceRecord* record = nullptr;
};
tBench& bench() { return nBench::kept<tBench>(); }

// ---- FIFO ----

// Scans of n samples filling the FIFO once.
u32 fifoBatch(u32 n) { return bench().board->model().aiFIFODepth / n; }

void fill(u32 samples) {
  for (u32 i = 0; i < samples; ++i) bench().board->pushFIFOSample(static_cast<u16>(i));
}

// The last scan of a batch holds the last n sample values filled.
bool lastScanIsRight(const std::vector<u16>& buffer, u32 samples) {
  const u32 n = static_cast<u32>(buffer.size());
  for (u32 i = 0; i < n; ++i)
    if (buffer[i] != static_cast<u16>(samples - n + i)) return false;
  return true;
}

// The AI status reads of one scan, counted on a virtual clock that each status read advances.
template <class tRead>
u64 statusReadsOfOneScan(u32 n, tRead read) {
  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock use(clock);
  bench().board->aiFrontEnd().setStatusReadNanoseconds(1);
  fill(n);
  read();
  bench().board->aiFrontEnd().setStatusReadNanoseconds(0);
  return clock.sleptNanoseconds();
}

// The FIFO tap configured for scans of `n` samples (the plain routine), running.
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

// The raw loop: the accesses of the tap's plain routine and nothing else. False on an error flag.
struct tRawReader {
  nTarnEmu::tBoard& board = *bench().board;
  i32 code = 0;
  nQVPAL100::tBusMapping* registers = board.bus().map(0, 0, 0, 0, &code);
  nQVPAL100::tBusMapping* chip = board.bus().map(tMemMappedZRK::kWindowIndex, 0, 0, 0, &code);
  nQVPAL100::tBusAddress data = registers ? registers->base + nTarnEmu::tBoard::kAIFIFODataOffset : 0;
  nQVPAL100::tBusAddress status = chip ? chip->base + tMemMappedZRK::kAIStatusOffset : 0;

  ~tRawReader() {
    board.bus().unmap(&chip, nullptr);
    board.bus().unmap(&registers, nullptr);
  }
  bool mapped() const { return registers && chip; }
  u32 readScan(u16* buffer, u32 n) const {
    u32 i = 0;
    for (; i < n && !(nQVPAL100::busRead16(status) & tMemMappedZRK::kAIStatusFIFOEmpty); ++i)
      buffer[i] = nQVPAL100::busRead16(data);
    const bool adc = nQVPAL100::busRead16(status) & tMemMappedZRK::kAIStatusADCError;
    const bool overflow = nQVPAL100::busRead16(status) & tMemMappedZRK::kAIStatusFIFOOverflow;
    return i == n && !adc && !overflow ? 1 : 0;
  }
};

// After a benchmark: every scan it timed delivered, the FIFO empty, no access astray.
void checkFIFORun(benchmark::State& state, u64 delivered, u64 expected, u64 strayBefore,
                  const std::vector<u16>& buffer, u32 samples) {
  if (delivered != expected) state.SkipWithError("scans missing");
  else if (bench().board->fifoCount() != 0) state.SkipWithError("FIFO not empty");
  else if (nQVPAL100::busStrayAccessCount() != strayBefore) state.SkipWithError("stray register access");
  else if (!lastScanIsRight(buffer, samples)) state.SkipWithError("wrong samples");
}

void fifoCounters(benchmark::State& state, u32 samplesPerIteration) {
  state.counters["items"] = samplesPerIteration;
  state.SetItemsProcessed(state.iterations() * samplesPerIteration);
}

// The tap against the raw loop, a FIFO's worth of scans each.
void fifoTapAgainstRaw(benchmark::State& state) {
  const u32 n = static_cast<u32>(state.range(0));
  const u32 batch = fifoBatch(n);
  nQVMDBG100::tStatus2 status;
  nQVTNP100::tBaseAIImmediateTap* tap = runningTap(n, status);
  const tRawReader raw;
  if (!tap || status.isFatal() || !raw.mapped()) {
    state.SkipWithError("tap not running");
    return;
  }
  std::vector<u16> tapBuffer(n), rawBuffer(n);
  u32 bytes = 0;
  auto tapScan = [&] { return tap->read(tapBuffer.data(), n * 2, 1, status, &bytes, kForever); };
  auto rawScan = [&] { return raw.readScan(rawBuffer.data(), n); };
  if (statusReadsOfOneScan(n, tapScan) != n + 2 || statusReadsOfOneScan(n, rawScan) != n + 2) {
    state.SkipWithError("the tap's status reads differ from the raw loop's");
    return;
  }
  const u64 stray = nQVPAL100::busStrayAccessCount();
  u64 fromTap = 0, fromRaw = 0;
  bool emptied = true;
  tPairedTiming timing;
  auto tapBatch = [&] {
    fill(batch * n);
    const f64 t = timed([&] {
      for (u32 k = 0; k < batch; ++k) fromTap += tapScan();
    });
    emptied = emptied && bench().board->fifoCount() == 0;
    return t;
  };
  auto rawBatch = [&] {
    fill(batch * n);
    const f64 t = timed([&] {
      for (u32 k = 0; k < batch; ++k) fromRaw += rawScan();
      benchmark::DoNotOptimize(rawBuffer.data());
    });
    emptied = emptied && bench().board->fifoCount() == 0;
    return t;
  };
  timing.run(state, tapBatch, rawBatch);
  const u64 expected = static_cast<u64>(state.iterations()) * batch;
  if (status.getCode() != 0) state.SkipWithError("read failed");
  else if (fromTap != expected || fromRaw != expected) state.SkipWithError("scans missing");
  else if (!emptied) state.SkipWithError("FIFO not empty");
  else if (nQVPAL100::busStrayAccessCount() != stray) state.SkipWithError("stray register access");
  else if (!lastScanIsRight(tapBuffer, batch * n) || !lastScanIsRight(rawBuffer, batch * n))
    state.SkipWithError("wrong samples");
  timing.report(state, static_cast<u64>(batch) * n, false);
}

// With the emulator's fill of each scan in the timed region.
void fifoTapReadWithFill(benchmark::State& state) {
  const u32 n = static_cast<u32>(state.range(0));
  nQVMDBG100::tStatus2 status;
  nQVTNP100::tBaseAIImmediateTap* tap = runningTap(n, status);
  if (!tap || status.isFatal()) {
    state.SkipWithError("tap not running");
    return;
  }
  std::vector<u16> buffer(n);
  const u64 stray = nQVPAL100::busStrayAccessCount();
  u64 delivered = 0;
  for (auto _ : state) {
    fill(n);
    u32 bytes = 0;
    delivered += tap->read(buffer.data(), n * 2, 1, status, &bytes, kForever);
  }
  checkFIFORun(state, delivered, state.iterations(), stray, buffer, n);
  fifoCounters(state, n);
}

void fifoRawReadWithFill(benchmark::State& state) {
  const u32 n = static_cast<u32>(state.range(0));
  const tRawReader raw;
  std::vector<u16> buffer(n);
  const u64 stray = nQVPAL100::busStrayAccessCount();
  u64 delivered = 0;
  for (auto _ : state) {
    fill(n);
    delivered += raw.readScan(buffer.data(), n);
    benchmark::DoNotOptimize(buffer.data());
  }
  checkFIFORun(state, delivered, state.iterations(), stray, buffer, n);
  fifoCounters(state, n);
}

// ---- DMA ring ----

// The sample the bench's producer writes at `index` of scan `scan`: never the sentinel.
u16 produced(u64 scan, u32 index) { return static_cast<u16>((scan * 31 + index) & 0x7FFF); }

// The ring of `slots` slots of `samples` samples, opened by a DMA tap; the bench fills the slots the
// tap reads next itself, as the companion would.
struct tRingRun {
  nQVTNP100::tAIImmediateDMATap tap;
  u16* slots = nullptr;
  u32 samples = 0;
  u32 count = 0;
  u32 next = 0;
  u64 scans = 0;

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
    nTarnEmu::tDMARing* ring = b.device->ring();
    slots = ring ? reinterpret_cast<u16*>(ring->address() + nTarnEmu::tDMARing::kHeaderBytes) : nullptr;
  }
  ~tRingRun() {
    nQVMDBG100::tStatus2 own;
    tap.closeRing(own);
  }
  u16* slot(u32 k) const { return slots + static_cast<u64>(k) * samples; }
  // Completes the next slot as the companion does: the first sample, then the last.
  u32 produce() {
    const u32 k = next;
    u16* s = slot(k);
    for (u32 i = 1; i + 1 < samples; ++i) std::atomic_ref<u16>(s[i]).store(produced(scans, i), std::memory_order_relaxed);
    std::atomic_ref<u16>(s[0]).store(produced(scans, 0), std::memory_order_release);
    std::atomic_ref<u16>(s[samples - 1]).store(produced(scans, samples - 1), std::memory_order_release);
    ++scans;
    next = next + 1 == count ? 0 : next + 1;
    return k;
  }
  bool consumed(u32 k) const {
    return std::atomic_ref<u16>(*slot(k)).load(std::memory_order_acquire) == nTarnEmu::tDMARing::kSentinel;
  }
  void release(u32 k) const {
    std::atomic_ref<u16>(slot(k)[0]).store(nTarnEmu::tDMARing::kSentinel, std::memory_order_release);
    std::atomic_ref<u16>(slot(k)[samples - 1]).store(nTarnEmu::tDMARing::kSentinel, std::memory_order_release);
  }
  // The buffer holds the newest scan produced.
  bool holdsLastScan(const std::vector<u16>& buffer) const {
    for (u32 i = 0; i < samples; ++i)
      if (buffer[i] != produced(scans - 1, i)) return false;
    return true;
  }
};

// The ring of the benchmark's arguments: samples per scan, then slots.
std::unique_ptr<tRingRun> openRing(benchmark::State& state, nQVMDBG100::tStatus2& status) {
  auto run = std::make_unique<tRingRun>(static_cast<u32>(state.range(1)), static_cast<u32>(state.range(0)), status);
  if (!run->slots || status.isFatal()) state.SkipWithError("ring not open");
  return run;
}

void ringCounters(benchmark::State& state, u32 samples, u32 scansPerIteration) {
  state.counters["items"] = scansPerIteration;
  state.SetItemsProcessed(state.iterations() * scansPerIteration);
  state.SetBytesProcessed(state.iterations() * scansPerIteration * samples * 2);
}

// The tap's reads in order against memcpy of the same slots, on two rings of the same size: the
// slot before the read position must stay free, so a batch fills every slot but one. The third
// argument is the scans each read asks for (0: the whole batch in one read). The baseline is the
// copy itself: the batch's slots, contiguous in the ring, copied out in one memcpy a contiguous run
// (two where the batch wraps round the ring's end).
void ringReadAgainstMemcpy(benchmark::State& state) {
  nQVMDBG100::tStatus2 status;
  std::unique_ptr<tRingRun> readRing = openRing(state, status);
  std::unique_ptr<tRingRun> copyRing = openRing(state, status);
  tRingRun& run = *readRing;
  tRingRun& copy = *copyRing;
  const u32 p = run.samples, batch = run.count - 1;
  const u32 perRead = state.range(2) == 0 ? batch : static_cast<u32>(state.range(2));
  const u32 reads = batch / perRead;
  std::vector<u16> readBuffer(static_cast<u64>(perRead) * p), copyBuffer(static_cast<u64>(batch) * p);
  std::vector<u32> filled(batch);
  u64 delivered = 0;
  bool freed = true;
  tPairedTiming timing;
  auto readBatch = [&] {
    for (u32 k = 0; k < reads * perRead; ++k) run.produce();
    const f64 t = timed([&] {
      for (u32 k = 0; k < reads; ++k) {
        u32 bytes = 0;
        delivered += run.tap.readScans(readBuffer.data(), perRead * p * 2, perRead, status, &bytes, 0);
      }
    });
    for (u32 k = 0; k < run.count; ++k) freed = freed && run.consumed(k);
    return t;
  };
  auto copyBatch = [&] {
    for (u32 k = 0; k < reads * perRead; ++k) filled[k] = copy.produce();
    const u32 n = reads * perRead;
    const f64 t = timed([&] {
      for (u32 k = 0; k < n;) {
        u32 run = 1;
        while (k + run < n && filled[k + run] == filled[k] + run) ++run;
        std::memcpy(copyBuffer.data() + static_cast<u64>(k) * p, copy.slot(filled[k]), std::size_t{run} * p * 2);
        k += run;
      }
      benchmark::DoNotOptimize(copyBuffer.data());
      benchmark::ClobberMemory();
    });
    for (u32 k = 0; k < reads * perRead; ++k) copy.release(filled[k]);
    return t;
  };
  timing.run(state, readBatch, copyBatch);
  const std::vector<u16> lastRead(readBuffer.end() - p, readBuffer.end());
  const std::vector<u16> lastCopy(copyBuffer.begin() + static_cast<std::ptrdiff_t>(reads * perRead - 1) * p,
                                  copyBuffer.begin() + static_cast<std::ptrdiff_t>(reads * perRead) * p);
  if (status.getCode() != 0) state.SkipWithError("ring read failed");
  else if (delivered != static_cast<u64>(state.iterations()) * reads * perRead) state.SkipWithError("scans missing");
  else if (!freed) state.SkipWithError("slots not consumed");
  else if (!run.holdsLastScan(lastRead) || !copy.holdsLastScan(lastCopy)) state.SkipWithError("wrong samples");
  timing.report(state, static_cast<u64>(reads) * perRead, true);
  state.SetBytesProcessed(state.iterations() * reads * perRead * p * 2);
}

// With the producer's fill of each slot in the timed region.
void ringReadWithProducer(benchmark::State& state) {
  nQVMDBG100::tStatus2 status;
  std::unique_ptr<tRingRun> ring = openRing(state, status);
  tRingRun& run = *ring;
  const u32 p = run.samples;
  std::vector<u16> buffer(p);
  u64 delivered = 0;
  for (auto _ : state) {
    run.produce();
    u32 bytes = 0;
    delivered += run.tap.readScans(buffer.data(), p * 2, 1, status, &bytes, 0);
  }
  if (status.getCode() != 0 || delivered != static_cast<u64>(state.iterations()) || !run.holdsLastScan(buffer))
    state.SkipWithError("ring read failed");
  ringCounters(state, p, 1);
}

void ringMemcpyWithProducer(benchmark::State& state) {
  nQVMDBG100::tStatus2 status;
  std::unique_ptr<tRingRun> ring = openRing(state, status);
  tRingRun& run = *ring;
  const u32 p = run.samples;
  std::vector<u16> buffer(p);
  for (auto _ : state) {
    const u32 k = run.produce();
    std::memcpy(buffer.data(), run.slot(k), p * 2);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  if (!run.holdsLastScan(buffer)) state.SkipWithError("wrong samples");
  ringCounters(state, p, 1);
}

struct tRatios {
  tRatios() {
    for (u32 n : {1u, 2u, 4u, 8u, 16u}) {
      const std::string a = std::to_string(n);
      nBench::addGoal("FIFO tap read, " + a + "-sample scans, time over the same-access raw loop",
                      nBench::eBound::kAtMost, 1.2,
                      [a](const nBench::tResults& r) { return r.counter("fifoTapAgainstRaw/" + a, "ratio"); });
    }
    for (u32 n : {1u, 16u}) {
      const std::string a = std::to_string(n);
      nBench::registerRatio("FIFO tap read with the emulator's fill included, " + a + "-sample scans",
                            "fifoTapReadWithFill/" + a, "fifoRawReadWithFill/" + a);
    }
    nBench::addGoal("DMA ring read bandwidth, 16-sample scans, 4096 slots, a scan per read, over memcpy's",
                    nBench::eBound::kAtLeast, 0.5,
                    [](const nBench::tResults& r) { return r.counter("ringReadAgainstMemcpy/16/4096/1", "ratio"); });
    for (const char* args : {"16/4096/0", "1/4096/1", "4/4096/1", "16/64/1", "1/4096/0", "4/4096/0"}) {
      nBench::addFigure(std::string("DMA ring read bandwidth over memcpy's, samples/slots/scans per read (0: all) ") +
                            args,
                        [args](const nBench::tResults& r) {
                          return r.counter(std::string("ringReadAgainstMemcpy/") + args, "ratio");
                        });
    }
    nBench::registerRatio("DMA ring read with the producer's fill included, 16-sample scans, 4096 slots, time over memcpy's",
                          "ringReadWithProducer/16/4096", "ringMemcpyWithProducer/16/4096");
  }
};
const tRatios kRatios;
}  // namespace

BENCHMARK(fifoTapAgainstRaw)->RangeMultiplier(2)->Range(1, 16)->UseManualTime();
BENCHMARK(fifoTapReadWithFill)->Arg(1)->Arg(16);
BENCHMARK(fifoRawReadWithFill)->Arg(1)->Arg(16);
BENCHMARK(ringReadAgainstMemcpy)->ArgsProduct({{1, 4, 16}, {4096}, {1, 0}})->Args({16, 64, 1})->UseManualTime();
BENCHMARK(ringReadWithProducer)->Args({16, 4096});
BENCHMARK(ringMemcpyWithProducer)->Args({16, 4096});
