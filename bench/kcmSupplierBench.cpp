// The module-channel supplier: a request served from its cache against copying the same channel
// records, and a request that sweeps the configuration store again (its cache cleared) against one
// served from the cache: both answer the same two channel records of the same module.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include "bench/keptFixture.h"
#include "bench/ratio.h"
#include "framework/os/registry.h"
#include "framework/store/prdSetup.h"
#include "qvtnru/accessories/tKCMPhysicalChannelSupplier.h"

namespace {
const nQVORB100::tGUID kBoard{0xBE0C0001, 1, 1, {1}};
const nQVORB100::tGUID kCarrier{0xBE0C0002, 1, 1, {1}};
// Slots 0 to 7 give first fields 0xBE0C1000 to 0xBE0C1007, distinct from each other and from the
// board's and the carrier's.
nQVORB100::tGUID moduleOf(u32 slot) { return {0xBE0C1000 + slot, 1, 1, {1}}; }

// A KS-5650 with two-channel modules in its eight input slots, and a session over its store.
struct tScene {
  // Declared before config so that the store is still held while the destructor body finalizes the
  // session opened over it.
  nPRD::tPrdRef<nPRD::IprdStorage> store;
  nQVMHWCF100::tMHWConfiguration* config = nullptr;
  nQVTNX100::tKCMPhysicalChannelSupplier supplier;
  // Stays false on each early return of the constructor; the benchmarks test it before they touch
  // config, which may then be null.
  bool ok = false;
  tScene() {
    // Empties the registry first, so that the store is registered without entries left by earlier
    // users of the process.
    nQVOS::regClear();
    if (!nPRD::registerStore(QV_STORE_DIR, nPRD::privateMemoryDatabase().c_str())) return;
    void* prd = dlopen(QV_STORE_DIR "prd.dll", RTLD_NOW | RTLD_LOCAL);
    // A library that does not load leaves get null as well, so the next test covers both a missing
    // library and a missing symbol.
    auto get = prd ? reinterpret_cast<nPRD::tPrdGetConfiguration>(dlsym(prd, "prdGetConfiguration")) : nullptr;
    if (!get || get(0, 64, store.out()) != nPRD::kS_OK) return;
    nPRD::HRESULT hr = nPRD::addDevice(*store.get(), kBoard, u"Dev1");
    // Each step runs only if the one before succeeded, since the carrier names the board and the
    // modules name the carrier. hr keeps the first failure, and ok takes it into account at the
    // end.
    if (nPRD::succeeded(hr)) hr = nPRD::addKCMCarrier(*store.get(), kCarrier, 28926, 0, kBoard, u"SC1", 10);
    for (u32 slot = 0; slot < 8 && nPRD::succeeded(hr); ++slot)
      hr = nPRD::addKCMModule(*store.get(), kCarrier, slot, moduleOf(slot), 1242, 0,
                              {{u"ai0", {10322, 10134}}, {u"ai1", {10322, 10134}}});
    nQVMDBG100::tStatus2 status;
    // Opened only after the devices are in the store. It is tried even when adding them failed; ok
    // is then false, but the destructor still finalizes whatever session was returned.
    config = nQVMHWCF100::tMHWConfiguration::initialize(store.get(), status);
    ok = nPRD::succeeded(hr) && config && status.isNotFatal();
  }
  ~tScene() {
    nQVMDBG100::tStatus2 dropped;
    if (config) nQVMHWCF100::tMHWConfiguration::finalize(config, dropped);
  }
};
// The three benchmarks share one scene and so one supplier cache. Each must bring the cache into
// the state it needs and not count on the order they run in.
tScene& scene() { return nBench::kept<tScene>(); }

void enumerateCached(benchmark::State& state) {
  tScene& s = scene();
  if (!s.ok) return state.SkipWithError("no store");
  nQVMDBG100::tStatus2 status;
  nQVMHWCF100::tPhysicalChannelInfoList out;
  // An untimed request that fills the cache, so that even the first timed one is served from it.
  s.supplier.enumerate(moduleOf(3), out, *s.config, status);
  for (auto _ : state) {
    // Emptied before each request, so that the size checked after the loop is that of a single
    // answer: the module's two channels, ai0 and ai1.
    out.clear();
    s.supplier.enumerate(moduleOf(3), out, *s.config, status);
    benchmark::DoNotOptimize(out.data());
  }
  if (status.isFatal() || out.size() != 2) state.SkipWithError("not served");
  state.counters["items"] = 1;
}

void copyRecords(benchmark::State& state) {
  tScene& s = scene();
  if (!s.ok) return state.SkipWithError("no store");
  nQVMDBG100::tStatus2 status;
  nQVMHWCF100::tPhysicalChannelInfoList cached, out;
  s.supplier.enumerate(moduleOf(3), cached, *s.config, status);
  for (auto _ : state) {
    out.clear();
    // Room is made up front so that the copy is not charged for growing the list record by record.
    out.reserve(cached.size());
    for (const auto& c : cached) out.push_back(c);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["items"] = 1;
}

void enumerateAfterMiss(benchmark::State& state) {
  tScene& s = scene();
  if (!s.ok) return state.SkipWithError("no store");
  nQVMDBG100::tStatus2 status;
  nQVMHWCF100::tPhysicalChannelInfoList out;
  for (auto _ : state) {
    out.clear();
    // Clearing inside the loop makes each pass miss. The clearing itself is timed too, and the
    // request after it leaves the cache filled again.
    s.supplier.clearCache();
    s.supplier.enumerate(moduleOf(3), out, *s.config, status);
    benchmark::DoNotOptimize(out.data());
  }
  if (status.isFatal() || out.size() != 2) state.SkipWithError("not served");
  state.counters["items"] = 1;
}
}  // namespace

BENCHMARK(enumerateCached);
BENCHMARK(copyRecords);
BENCHMARK(enumerateAfterMiss);

static const nBench::tRatio kCachedToCopy("KCM module served from the cache, to copying its records", "enumerateCached",
                                          "copyRecords");
static const nBench::tRatio kMissToHit("KCM module after a sweep, to one from the cache", "enumerateAfterMiss",
                                       "enumerateCached");
// Takes the same two benchmarks as the ratio above but sets a bound: a sweep costing 15 times a
// cached request meets it, one costing 25 times does not.
static const nBench::tGoal kSweep("KCM module after a sweep of the configuration store, time over one from the cache",
                                  nBench::eBound::kAtMost, 20, [](const nBench::tResults& r) {
                                    return r.timeRatio("enumerateAfterMiss", "enumerateCached");
                                  });
