// acquire's writer against printf("%.6f"), both writing one read of one-channel scans to
// /dev/null: a tenth of a second of scans at the fastest board's top rate, as acquire reads them.
// Each is timed by the CPU time of its thread: the goal is the share of one core the writer takes to
// keep up with that rate. Each checks that its writes went out.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <time.h>

#include <cstdio>
#include <vector>

#include "bench/ratio.h"
#include "tools/travex/tScanWriter.h"

namespace {
// The highest sample rate of any board (4932's largest maximum, data/capabilities/aiTiming.tsv).
constexpr double kTopRate = 6666666.67;
constexpr u32 kScansPerRead = static_cast<u32>(kTopRate / 10);

double threadSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Volts as a 16-bit converter gives them over ±10 V.
const std::vector<f64>& volts() {
  static const std::vector<f64> v = [] {
    std::vector<f64> out(kScansPerRead);
    for (u32 i = 0; i < kScansPerRead; ++i) out[i] = (static_cast<i32>((i * 7919u) % 65536u) - 32768) * (10.0 / 32768);
    return out;
  }();
  return v;
}

void scanWriter(benchmark::State& state) {
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  nTravex::tScanWriter writer(fd);
  const std::vector<f64>& v = volts();
  bool written = fd >= 0;
  u64 first = 0;
  for (auto _ : state) {
    const double start = threadSeconds();
    written = writer.writeScans(first, 0.000012, 1.0 / kTopRate, v.data(), kScansPerRead, 1) && written;
    state.SetIterationTime(threadSeconds() - start);
    first += kScansPerRead;
  }
  if (fd >= 0) ::close(fd);
  if (!written) state.SkipWithError("the writes did not go out");
  state.counters["items"] = kScansPerRead;
}

void printfWriter(benchmark::State& state) {
  FILE* out = std::fopen("/dev/null", "w");
  const std::vector<f64>& v = volts();
  bool written = out != nullptr;
  u64 first = 0;
  for (auto _ : state) {
    const double start = threadSeconds();
    for (u32 s = 0; written && s < kScansPerRead; ++s)
      std::fprintf(out, "%llu\t%.9f\t%.6f\n", static_cast<unsigned long long>(first + s), 0.000012 + s / kTopRate,
                   v[s]);
    written = written && std::fflush(out) == 0;
    state.SetIterationTime(threadSeconds() - start);
    first += kScansPerRead;
  }
  if (out) std::fclose(out);
  if (!written) state.SkipWithError("the writes did not go out");
  state.counters["items"] = kScansPerRead;
}

const nBench::tRatio kAgainstPrintf("acquire's writer, a one-channel scan, time over printf's", "scanWriter",
                                    "printfWriter");
const nBench::tGoal kQuarterCore("acquire's writer at the top rate (6666667 scans/s, one channel), share of a core",
                                 nBench::eBound::kAtMost, 0.25,
                                 [](const nBench::tResults& r) { return r.nsPerItem("scanWriter") * kTopRate / 1e9; });
}  // namespace

BENCHMARK(scanWriter)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5);
BENCHMARK(printfWriter)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5);
