// The library's load cost: load, start-up and process attach, then process detach and unload of
// libqvtnru.so through the framework's loader, against an empty library with the same dependencies
// and link options, the two loaded alternately in one process.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cmath>

#include "bench/keptFixture.h"
#include "bench/ratio.h"
#include "framework/os/loader.h"

namespace {
using tClock = std::chrono::steady_clock;

struct tCycle {
  double load = 0;    // seconds: load, start-up and attach
  double unload = 0;  // seconds: detach and unload
  bool ok = false;    // loaded, and gone after the unload
};

tCycle cycle(const char* path) {
  tCycle c;
  const auto t0 = tClock::now();
  nQVOS::tModule* module = nQVOS::loadLibrary(path);
  const auto t1 = tClock::now();
  nQVOS::freeLibrary(module);
  const auto t2 = tClock::now();
  c.load = std::chrono::duration<double>(t1 - t0).count();
  c.unload = std::chrono::duration<double>(t2 - t1).count();
  void* still = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  c.ok = module && !still;
  if (still) dlclose(still);
  return c;
}

// The first cycle of each library in this process, whatever ran before it.
struct tFirst {
  double library = 0;
  double empty = 0;
};
tFirst& first() {
  static tFirst f;
  return f;
}

void libraryLoad(benchmark::State& state) {
  nBench::releaseKept();  // the library is loaded only by the cycles
  tCycle library, empty;
  bool ok = true;
  for (auto _ : state) {
    const tCycle l = cycle(QV_LIBRARY_PATH);
    const tCycle e = cycle(QV_EMPTY_LIBRARY_PATH);
    if (first().library == 0) first() = {l.load + l.unload, e.load + e.unload};
    library.load += l.load;
    library.unload += l.unload;
    empty.load += e.load;
    empty.unload += e.unload;
    ok = ok && l.ok && e.ok;
  }
  if (!ok) state.SkipWithError("a library did not load or did not unload");
  const double n = static_cast<double>(state.iterations());
  state.counters["library_load_us"] = library.load / n * 1e6;
  state.counters["library_unload_us"] = library.unload / n * 1e6;
  state.counters["empty_load_us"] = empty.load / n * 1e6;
  state.counters["empty_unload_us"] = empty.unload / n * 1e6;
  state.counters["ratio"] = (library.load + library.unload) / (empty.load + empty.unload);
}

[[maybe_unused]] const bool kFigures = [] {
  nBench::addFigure("library load, start-up, attach, detach and unload, time over an empty library's",
                    [](const nBench::tResults& r) { return r.counter("libraryLoad", "ratio"); });
  nBench::addFigure("first load and unload of the library in the process, time over the empty library's",
                    [](const nBench::tResults&) {
                      return first().empty > 0 ? first().library / first().empty : std::nan("");
                    });
  return true;
}();
}  // namespace

BENCHMARK(libraryLoad)->Unit(benchmark::kMicrosecond);
