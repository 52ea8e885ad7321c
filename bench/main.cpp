// The benchmark program. Unless the command line says otherwise, every benchmark runs five times
// for at least 0.2 s each, the repetitions of all benchmarks interleaved in random order, and the
// console shows the median of each; then the registered ratios, the figures and one line per goal,
// all from the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "bench/keptFixture.h"
#include "bench/ratio.h"

namespace nBench {
namespace {
struct tPair {
  std::string label;
  std::string numerator;
  std::string denominator;
};

struct tGoalEntry {
  std::string measure;
  eBound bound;
  double limit;
  tValue value;
};

std::vector<tPair>& pairs() {
  static std::vector<tPair> p;
  return p;
}

struct tFigureEntry {
  std::string label;
  tValue value;
};

std::vector<tFigureEntry>& figures() {
  static std::vector<tFigureEntry> f;
  return f;
}

std::function<void()>& keptRelease() {
  static std::function<void()> k;
  return k;
}

std::vector<tGoalEntry>& goals() {
  static std::vector<tGoalEntry> g;
  return g;
}

struct tFigures {
  double nsPerItem;
  std::map<std::string, double> counters;
};

// A run's name without its time type, repetition count or aggregate: function and arguments.
std::string baseName(const benchmark::BenchmarkReporter::Run& run) {
  return run.run_name.args.empty() ? run.run_name.function_name
                                   : run.run_name.function_name + "/" + run.run_name.args;
}

class tReporter final : public benchmark::ConsoleReporter, public tResults {
 public:
  // Keeps the median of a repeated benchmark (the one run of a benchmark that is not repeated) and
  // shows only that, or the repetitions that failed; a benchmark with a failed repetition has no
  // figures.
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      const std::string name = baseName(run);
      if (run.error_occurred) {
        failed_.insert(name);
        results_.erase(name);
        shown.push_back(run);
        continue;
      }
      if (run.repetitions > 1 ? run.aggregate_name != "median" : run.run_type != Run::RT_Iteration) continue;
      shown.push_back(run);
      if (failed_.count(name)) continue;
      tFigures f;
      const auto items = run.counters.find("items");
      const double perIteration = items == run.counters.end() || items->second.value == 0 ? 1.0 : items->second.value;
      f.nsPerItem = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit) / perIteration;
      for (const auto& [counter, c] : run.counters) f.counters[counter] = c.value;
      results_[name] = f;
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const tPair& p : pairs()) {
      const double n = nsPerItem(p.numerator), d = nsPerItem(p.denominator);
      if (std::isnan(n) || std::isnan(d) || d <= 0) continue;
      std::printf("ratio %s: %.3f (%.2f ns per item against %.2f ns)\n", p.label.c_str(), n / d, n, d);
    }
    for (const tFigureEntry& f : figures()) std::printf("figure %s: %.3f\n", f.label.c_str(), f.value(*this));
    for (const tGoalEntry& g : goals()) {
      const double v = g.value(*this);
      const char* bound = g.bound == eBound::kAtMost ? "at most" : "at least";
      const bool met = !std::isnan(v) && (g.bound == eBound::kAtMost ? v <= g.limit : v >= g.limit);
      std::printf("goal %s: %s %.3g, measured %.3f, %s\n", g.measure.c_str(), bound, g.limit, v,
                  std::isnan(v) ? "NOT MEASURED" : met ? "met" : "NOT MET");
    }
    std::fflush(stdout);
  }

  double nsPerItem(const std::string& benchmark) const override {
    const auto f = results_.find(benchmark);
    return f == results_.end() ? std::nan("") : f->second.nsPerItem;
  }
  double counter(const std::string& benchmark, const std::string& name) const override {
    const auto f = results_.find(benchmark);
    if (f == results_.end()) return std::nan("");
    const auto c = f->second.counters.find(name);
    return c == f->second.counters.end() ? std::nan("") : c->second;
  }

 private:
  std::map<std::string, tFigures> results_;
  std::set<std::string> failed_;
};
}  // namespace

void registerRatio(const std::string& label, const std::string& numerator, const std::string& denominator) {
  pairs().push_back({label, numerator, denominator});
}

void addGoal(std::string measure, eBound bound, double limit, tValue value) {
  goals().push_back({std::move(measure), bound, limit, std::move(value)});
}

void addFigure(std::string label, tValue value) { figures().push_back({std::move(label), std::move(value)}); }

void keepUntilReleased(std::function<void()> release) { keptRelease() = std::move(release); }

void releaseKept() {
  std::function<void()> release;
  release.swap(keptRelease());
  if (release) release();
}
}  // namespace nBench

int main(int argc, char** argv) {
  // The defaults go first, so that the command line's own flags win.
  std::vector<char*> args{argv[0]};
  static char repetitions[] = "--benchmark_repetitions=5";
  static char interleaved[] = "--benchmark_enable_random_interleaving=true";
  static char minTime[] = "--benchmark_min_time=0.2";
  args.push_back(repetitions);
  args.push_back(minTime);
  args.push_back(interleaved);
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  nBench::tReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  nBench::releaseKept();
  benchmark::Shutdown();
  return 0;
}
