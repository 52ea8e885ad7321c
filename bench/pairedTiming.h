#pragma once
// A goal's timing in one benchmark: each iteration times a batch of the library's path and a batch
// of its baseline, in turns as to which goes first, so that both meet the same machine; the ratio
// reported is the median over the iterations of library time over baseline time. Benchmarks that
// use it register with UseManualTime.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "framework/pal/tTypes.h"

namespace nBench {
// The seconds `work` takes.
template <class tWork>
f64 timed(tWork work) {
  const auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<f64>(std::chrono::steady_clock::now() - t0).count();
}

struct tPairedTiming {
  std::vector<f64> ratios;
  f64 library = 0;
  f64 baseline = 0;

  // timeLibrary and timeBaseline each run one batch (untimed preparation included) and return the
  // seconds of its timed part.
  template <class tLibrary, class tBaseline>
  void run(benchmark::State& state, tLibrary timeLibrary, tBaseline timeBaseline) {
    bool libraryFirst = true;
    for (auto _ : state) {
      f64 l, b;
      if (libraryFirst) {
        l = timeLibrary();
        b = timeBaseline();
      } else {
        b = timeBaseline();
        l = timeLibrary();
      }
      libraryFirst = !libraryFirst;
      library += l;
      baseline += b;
      ratios.push_back(l / b);
      state.SetIterationTime(l + b);
    }
  }
  // Counters: nanoseconds per item of each side and the median ratio (its inverse for a bandwidth:
  // the library's bandwidth over the baseline's).
  void report(benchmark::State& state, u64 itemsPerBatch, bool bandwidth) {
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    const f64 median = ratios[ratios.size() / 2];
    const f64 items = static_cast<f64>(ratios.size()) * static_cast<f64>(itemsPerBatch);
    state.counters["library_ns"] = library / items * 1e9;
    state.counters["baseline_ns"] = baseline / items * 1e9;
    state.counters["ratio"] = bandwidth ? 1.0 / median : median;
  }
};
}  // namespace nBench
