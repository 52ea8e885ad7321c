#pragma once
// Ratios between benchmarks of one run: the benchmark main prints, after the runs, the real time
// per item of `numerator` over that of `denominator` for every registered pair. Benchmarks that take
// part set the counter "items" to the items one iteration handles.
#include <string>

namespace nBench {
void registerRatio(const std::string& label, const std::string& numerator, const std::string& denominator);

struct tRatio {
  tRatio(const char* label, const char* numerator, const char* denominator) {
    registerRatio(label, numerator, denominator);
  }
};
}  // namespace nBench
