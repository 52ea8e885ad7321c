// The benchmark program: Google Benchmark's console output, then the registered ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

#include "bench/ratio.h"

namespace nBench {
namespace {
struct tPair {
  std::string label;
  std::string numerator;
  std::string denominator;
};

std::vector<tPair>& pairs() {
  static std::vector<tPair> p;
  return p;
}

class tRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const auto items = run.counters.find("items");
      const double perIteration = items == run.counters.end() || items->second.value == 0 ? 1.0 : items->second.value;
      nsPerItem_[run.benchmark_name()] =
          run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit) / perIteration;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const tPair& p : pairs()) {
      const auto n = nsPerItem_.find(p.numerator);
      const auto d = nsPerItem_.find(p.denominator);
      if (n == nsPerItem_.end() || d == nsPerItem_.end() || d->second <= 0) continue;
      std::printf("ratio %s: %.3f (%.2f ns per item against %.2f ns)\n", p.label.c_str(), n->second / d->second,
                  n->second, d->second);
    }
  }

 private:
  std::map<std::string, double> nsPerItem_;
};
}  // namespace

void registerRatio(const std::string& label, const std::string& numerator, const std::string& denominator) {
  pairs().push_back({label, numerator, denominator});
}
}  // namespace nBench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  nBench::tRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
