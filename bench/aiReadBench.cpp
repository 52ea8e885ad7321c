// The on-demand read paths against what the same data costs without them, on the same machine:
//  - the FIFO tap's read (the plain routine, no convert) against a raw loop that makes the register
//    accesses the routine must make (bench/rawFIFOReader.h): per sample a status read and a data
//    read, then the ADC-error and overflow status reads;
//  - the DMA tap's ring reads against memcpy of the same slots in contiguous runs, as bandwidths.
// Each pair is timed in turns in one run (bench/pairedTiming.h). The goals fill the FIFO (or run
// the ring's producer) untimed and time reading the batch scan by scan; the figures labelled "with
// the fill included" time, on both sides, the emulator's fill of each scan (the producer's of each
// slot) before its read. Each benchmark checks that it delivered what it timed.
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
#include "bench/rawFIFOReader.h"
#include "emulator/tAIFrontEnd.h"
#include "emulator/tBoard.h"
#include "emulator/tKernelCompanion.h"
#include "framework/pal/busAccess.h"
#include "framework/pal/clock.h"
#include "framework/pal/tBus.h"
#include "qvtnru/runtime/aiHardwareRegistry.h"
#include "qvtnru/runtime/tAIImmediateDMATap.h"
#include "qvtnru/runtime/tAISubsystem.h"
#include "qvtnru/runtime/tBaseAIImmediateTap.h"

namespace {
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

// The tap against the raw loop, a FIFO's worth of scans each; with `fillTimed` each scan's fill
// is timed before its read, on both sides.
void tapAgainstRaw(benchmark::State& state, bool fillTimed) {
  const u32 n = static_cast<u32>(state.range(0));
  const u32 batch = fifoBatch(n);
  nQVMDBG100::tStatus2 status;
  nQVTNP100::tBaseAIImmediateTap* tap = runningTap(n, status);
  const nBench::tRawFIFOReader raw(*bench().board);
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
  auto batchOf = [&](auto scan, u64& delivered, std::vector<u16>& buffer) {
    if (!fillTimed) fill(batch * n);
    const f64 t = timed([&] {
      for (u32 k = 0; k < batch; ++k) {
        if (fillTimed) fill(n);
        delivered += scan();
      }
      benchmark::DoNotOptimize(buffer.data());
    });
    emptied = emptied && bench().board->fifoCount() == 0;
    return t;
  };
  timing.run(state, [&] { return batchOf(tapScan, fromTap, tapBuffer); },
             [&] { return batchOf(rawScan, fromRaw, rawBuffer); });
  const u64 expected = static_cast<u64>(state.iterations()) * batch;
  const u32 filled = fillTimed ? n : batch * n;  // the samples of the last fill
  if (status.getCode() != 0) state.SkipWithError("read failed");
  else if (fromTap != expected || fromRaw != expected) state.SkipWithError("scans missing");
  else if (!emptied) state.SkipWithError("FIFO not empty");
  else if (nQVPAL100::busStrayAccessCount() != stray) state.SkipWithError("stray register access");
  else if (!lastScanIsRight(tapBuffer, filled) || !lastScanIsRight(rawBuffer, filled))
    state.SkipWithError("wrong samples");
  timing.report(state, static_cast<u64>(batch) * n, false);
}

void fifoTapAgainstRaw(benchmark::State& state) { tapAgainstRaw(state, false); }
void fifoTapAgainstRawWithFill(benchmark::State& state) { tapAgainstRaw(state, true); }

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

// The tap's reads in order against memcpy of the same slots, on two rings of the same size: the
// slot before the read position must stay free, so a batch fills every slot but one. The third
// argument is the scans each read asks for (0: the whole batch in one read). The baseline is the
// copy itself: the batch's slots, contiguous in the ring, copied out in one memcpy a contiguous run
// (two where the batch wraps round the ring's end). With `producerTimed` the producer completes each
// read's slots in the timed region just before the read, on both sides.
void ringAgainstMemcpy(benchmark::State& state, bool producerTimed) {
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
  // The slots of read k (its first at `first`), completed by the producer.
  auto produceRead = [&](tRingRun& ring, u32 first) {
    for (u32 k = first; k < first + perRead; ++k) filled[k] = ring.produce();
  };
  auto readBatch = [&] {
    if (!producerTimed)
      for (u32 k = 0; k < reads; ++k) produceRead(run, k * perRead);
    const f64 t = timed([&] {
      for (u32 k = 0; k < reads; ++k) {
        if (producerTimed) produceRead(run, k * perRead);
        u32 bytes = 0;
        delivered += run.tap.readScans(readBuffer.data(), perRead * p * 2, perRead, status, &bytes, 0);
      }
    });
    for (u32 k = 0; k < run.count; ++k) freed = freed && run.consumed(k);
    return t;
  };
  auto copyRuns = [&](u32 begin, u32 end) {
    for (u32 k = begin; k < end;) {
      u32 length = 1;
      while (k + length < end && filled[k + length] == filled[k] + length) ++length;
      std::memcpy(copyBuffer.data() + static_cast<u64>(k) * p, copy.slot(filled[k]), std::size_t{length} * p * 2);
      k += length;
    }
  };
  auto copyBatch = [&] {
    if (!producerTimed)
      for (u32 k = 0; k < reads; ++k) produceRead(copy, k * perRead);
    const f64 t = timed([&] {
      if (producerTimed) {
        for (u32 k = 0; k < reads; ++k) {
          produceRead(copy, k * perRead);
          copyRuns(k * perRead, (k + 1) * perRead);
        }
      } else {
        copyRuns(0, reads * perRead);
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

void ringReadAgainstMemcpy(benchmark::State& state) { ringAgainstMemcpy(state, false); }
void ringReadAgainstMemcpyWithProducer(benchmark::State& state) { ringAgainstMemcpy(state, true); }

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
      nBench::addFigure("FIFO tap read with the emulator's fill included on both sides, " + a +
                            "-sample scans, time over the same-access raw loop",
                        [a](const nBench::tResults& r) { return r.counter("fifoTapAgainstRawWithFill/" + a, "ratio"); });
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
    nBench::addFigure("DMA ring read bandwidth with the producer's fill included on both sides, 16-sample scans, "
                      "4096 slots, a scan per read, over memcpy's",
                      [](const nBench::tResults& r) {
                        return r.counter("ringReadAgainstMemcpyWithProducer/16/4096/1", "ratio");
                      });
  }
};
const tRatios kRatios;
}  // namespace

BENCHMARK(fifoTapAgainstRaw)->RangeMultiplier(2)->Range(1, 16)->UseManualTime();
BENCHMARK(fifoTapAgainstRawWithFill)->Arg(1)->Arg(16)->UseManualTime();
BENCHMARK(ringReadAgainstMemcpy)->ArgsProduct({{1, 4, 16}, {4096}, {1, 0}})->Args({16, 64, 1})->UseManualTime();
BENCHMARK(ringReadAgainstMemcpyWithProducer)->Args({16, 4096, 1})->UseManualTime();
