#pragma once
// A board model for the recording fakes that makes every search of every family bracket and land
// on a known code: each reading is a base value of its input pair plus a steep term in how far the
// caldac under search stands from its ideal code (caldac + 50). The term is weighted by the pair and
// the range so that every reader (gain, pregain, postgain, ground offset, AO gain, linearity and
// offset, the sweeps) sees it. A dead caldac reads as if far off its ideal whatever its code, so its
// search cannot bracket. Readings at scan word 0 (parking tests, reference readings) carry no term.
#include <cmath>
#include <map>
#include <utility>

#include "tests/qvtnru/calibration/calibrationFakes.h"

namespace nCalibrationFakes {
struct tMonotoneCircuit {
  static constexpr f64 kSlope = 1e6;
  static constexpr u32 ideal(u32 caldac) { return caldac + 50; }

  tFakeCaldacs& caldacs;
  tFakeAO& ao;
  i32 sweptCaldac = -1;  // selecting the stimulus caldac does not change the caldac under search
  i32 deadCaldac = -1;
  std::map<std::pair<u32, u32>, f64> base;  // readings of the pairs with every caldac at its ideal

  i32 searched() const {
    for (auto it = caldacs.selections.rbegin(); it != caldacs.selections.rend(); ++it)
      if (it->caldac != sweptCaldac) return it->caldac;
    return -1;
  }

  f64 read(const tAIConfig& c) const {
    const i32 caldac = searched();
    if (c.scanWord == 0 || caldac < 0) return baseOf(c);
    const f64 x = caldac == deadCaldac ? 1000.0 : f64(caldacs.code(caldac)) - f64(ideal(u32(caldac)));
    const f64 high = c.range ? nQVTNR100::tExactValue::toDouble(c.range->high) : 10.0;
    const f64 h = 1.0 + std::sqrt(10.0 / (high > 0.0 ? high : 10.0));
    const bool ground = c.first == 256 && c.second == 256;
    const f64 w = ground ? 1.0 : (c.second == 256 || c.second == 262) ? 4.0 : 3.0;
    f64 term = w * h;
    if (c.first == 300 || c.first == 301) {
      const u32 channel = c.first - 300;
      term += (ao.codes.count(channel) ? ao.codes.at(channel) : 0) / 1000.0;
    }
    return baseOf(c) + kSlope * term * x;
  }
  f64 baseOf(const tAIConfig& c) const {
    auto it = base.find({c.first, c.second});
    return it == base.end() ? 0.0 : it->second;
  }

  void install(tFakeAI& ai) {
    ai.circuit = [this](const tAIConfig& c) { return read(c); };
  }
};
}  // namespace nCalibrationFakes
