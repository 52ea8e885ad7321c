// The routing topographies: the first acquire (inflating and checking the image) against a plain zlib
// inflate of the same image; acquire and release of a held topography against a platform lock and
// unlock; a route search against resolving its two names.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "bench/keptFixture.h"
#include "bench/ratio.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/orb/tClass.h"
#include "framework/pal/sync.h"
#include "framework/routing/tRouteSearch.h"
#include "framework/routing/tTerminalUtilities.h"
#include "kTopographyImages.h"
#include "qvtnru/experts/tTopographyCache.h"
#include "qvtnru/module/startupTable.h"

namespace {
constexpr const char* kPCIClass = "nPCITarnSeries::tTopography";
const nQVORB100::tGUID kDevice{0xBE7C0001, 1, 1, {1}};

// The library's classes started in this process and one PCI device as Dev1, kept between
// benchmarks.
struct tPCIDevice {
  // The startup runs before the device is added, and the destructor undoes the two in reverse
  // order, so the device is gone before the teardown.
  tPCIDevice() {
    nQVTNR100::runStartup();
    nQVMDBG100::tStatus2 status;
    nQVMHWCF100::tDeviceConfiguration::addDevice(kDevice, nQVPAL100::tWString(u"Dev1"), {}, status,
                                                 "nQVTNR100::tPCIRoutableRegistrar");
  }
  ~tPCIDevice() {
    nQVMHWCF100::tDeviceConfiguration::removeDevice(kDevice);
    nQVTNR100::runTeardown();
  }
};
// The benchmarks that need the library call this ahead of their timing loop, so starting it and
// adding the device stay out of the measured time.
void startLibrary() { nBench::kept<tPCIDevice>(); }

// Null when the class lookup fails, which the callers turn into a skipped benchmark. Each call
// makes a new instance that the caller owns and frees with deleteThroughClass.
nQVMRU230::iReferenceCountingTopography* newTopography() {
  i32 code = 0;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(kPCIClass, code);
  return c ? nQVORB100::castTo<nQVMRU230::iReferenceCountingTopography>(c->newInstance(code)) : nullptr;
}

void firstAcquire(benchmark::State& state) {
  startLibrary();
  nQVMRU230::iReferenceCountingTopography* t = newTopography();
  if (!t) return state.SkipWithError("no topography class");
  for (auto _ : state) {
    i32 status = 0;
    t->acquire(status);
    benchmark::DoNotOptimize(t->getTopographyInformation());
    // Gives back the one reference the iteration took. Without it the count would grow and later
    // iterations would time the acquire of a topography already held.
    t->release(status);
  }
  nQVMRL100::deleteThroughClass(t);
  state.counters["items"] = 1;
}

void zlibInflate(benchmark::State& state) {
  const nQVTNX100::tTopographyImage& image = nQVTNX100::kTopographyImages[nQVTNX100::kPCI];
  // The output buffer is allocated once, outside the timing, so that the loop measures the inflate
  // alone.
  std::vector<u8> out(image.inflatedSize);
  for (auto _ : state) {
    // zlib reads this as the buffer's capacity and overwrites it with the inflated length, so it
    // is set again before each call.
    uLongf size = out.size();
    uncompress(out.data(), &size, nQVTNX100::kTopographyImageBytes + image.imageOffset, image.imageSize);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["items"] = 1;
}

void heldAcquireRelease(benchmark::State& state) {
  startLibrary();
  nQVMRU230::iReferenceCountingTopography* t = newTopography();
  if (!t) return state.SkipWithError("no topography class");
  i32 status = 0;
  // This reference is kept through the whole loop: the count moves between one and two and never
  // reaches zero, so no iteration pays for a first acquire.
  t->acquire(status);
  for (auto _ : state) {
    t->acquire(status);
    t->release(status);
  }
  // Balances the acquire ahead of the loop, so the instance is deleted with no reference
  // outstanding.
  t->release(status);
  nQVMRL100::deleteThroughClass(t);
  state.counters["items"] = 1;
}

// The lock is opened and closed outside the loop and no other thread uses it, so this times an
// uncontended pair of calls.
void platformLockUnlock(benchmark::State& state) {
  i32 status = 0;
  nQVPAL100::iSync* lock = nQVPAL100::syncOpen(nQVPAL100::iSync::tParam{}, &status);
  for (auto _ : state) {
    lock->acquire(&status);
    lock->release(&status);
  }
  nQVPAL100::syncClose(lock, nullptr);
  state.counters["items"] = 1;
}

// The search and its baseline take the same two names on the same device, so their ratio compares
// work on equal input.
const nQVPAL100::tWString kSource(u"ai/SampleClockTimebase");
const nQVPAL100::tWString kDestination(u"ai/SampleClock");

void routeSearch(benchmark::State& state) {
  startLibrary();
  nQVMRU220::tDeviceTopographies topographies;
  nQVMRU220::tRouteSearch search(topographies);
  nQVPAL100::tVector<nQVTVXS100::tCaseInsensitiveBasicString> destinations;
  destinations.push_back(nQVTVXS100::tCaseInsensitiveBasicString(kDestination));
  for (auto _ : state) {
    // Route and status are new in each iteration so that no result carries over; making and
    // destroying them is part of the measured time.
    nQVMRU220::tRoute route;
    nQVMDBG100::tStatus2 status;
    search.search(kDevice, kSource, destinations, 0, 1, route, status);
    // A search that fails ends the benchmark with an error, since the time of a failed search
    // would say nothing about routing.
    if (status.isFatal()) return state.SkipWithError("no route");
    benchmark::DoNotOptimize(route.chains.data());
  }
  state.counters["items"] = 1;
}

void resolveTwoNames(benchmark::State& state) {
  startLibrary();
  nQVMRU220::tTerminalUtilities utilities;
  for (auto _ : state) {
    nQVTVXS100::tCaseInsensitiveBasicString source, destination;
    nQVMDBG100::tStatus2 status;
    utilities.resolve(kSource, &kDevice, source, status);
    utilities.resolve(kDestination, &kDevice, destination, status);
    benchmark::DoNotOptimize(destination.data());
  }
  state.counters["items"] = 1;
}
}  // namespace

BENCHMARK(firstAcquire);
BENCHMARK(zlibInflate);
BENCHMARK(heldAcquireRelease);
BENCHMARK(platformLockUnlock);
BENCHMARK(routeSearch);
BENCHMARK(resolveTwoNames);

// The last two arguments repeat the function names that BENCHMARK registers above, so renaming a
// benchmark means changing its string here as well.
static const nBench::tRatio kFirstAcquire("topography first acquire, to a zlib inflate", "firstAcquire", "zlibInflate");
static const nBench::tRatio kHeld("held topography acquire and release, to a lock and unlock", "heldAcquireRelease",
                                  "platformLockUnlock");
static const nBench::tRatio kRoute("route search, to resolving its two names", "routeSearch", "resolveTwoNames");
