#pragma once
// What the benchmark main prints after the runs, from the median of each benchmark's repetitions:
//  - ratios: the real time per item of `numerator` over that of `denominator` (benchmarks that take
//    part set the counter "items" to the items one iteration handles);
//  - figures: a value computed from the results, for information;
//  - goals, one line each: the measure, its bound, the measured value and whether it is met. A goal
//    registers once (addGoal, or a tGoal at namespace scope), with a function that computes its
//    value from the results.
// Benchmark names are the function name and its arguments ("ringRead/16/4096"), whatever the time
// type or repetition count.
#include <functional>
#include <string>

namespace nBench {
void registerRatio(const std::string& label, const std::string& numerator, const std::string& denominator);

struct tRatio {
  tRatio(const char* label, const char* numerator, const char* denominator) {
    registerRatio(label, numerator, denominator);
  }
};

// The medians of one run; every figure is NaN when the benchmark did not run (or failed).
class tResults {
 public:
  virtual ~tResults() = default;
  // Real (or manual) time per item, in nanoseconds.
  virtual double nsPerItem(const std::string& benchmark) const = 0;
  virtual double counter(const std::string& benchmark, const std::string& name) const = 0;
  double bytesPerSecond(const std::string& benchmark) const { return counter(benchmark, "bytes_per_second"); }
  // numerator's time per item over denominator's.
  double timeRatio(const std::string& numerator, const std::string& denominator) const {
    return nsPerItem(numerator) / nsPerItem(denominator);
  }
};

enum class eBound { kAtMost, kAtLeast };

using tValue = std::function<double(const tResults&)>;
void addGoal(std::string measure, eBound bound, double limit, tValue value);
void addFigure(std::string label, tValue value);

struct tGoal {
  tGoal(std::string measure, eBound bound, double limit, tValue value) {
    addGoal(std::move(measure), bound, limit, std::move(value));
  }
};
}  // namespace nBench
