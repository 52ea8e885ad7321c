#pragma once
// A double compared within a tolerance: two values are equal within t when they are identical or
// t > |a - b|.
#include <cmath>

#include "framework/pal/tTypes.h"

namespace nQVTNR100 {
struct tTolerantDouble {
  f64 value = 0.0;
  f64 tolerance = 0.0;

  static bool equalWithin(f64 a, f64 b, f64 tolerance) { return a == b || tolerance > std::fabs(a - b); }

  // Not equal within the smaller of the two tolerances.
  bool operator!=(const tTolerantDouble& o) const {
    return !equalWithin(value, o.value, tolerance < o.tolerance ? tolerance : o.tolerance);
  }
  // value < x by at least the tolerance.
  bool isLessThan(f64 x) const { return !equalWithin(value, x, tolerance) && x > value; }
  // value > x by at least the tolerance.
  bool isGreaterThan(f64 x) const { return !equalWithin(value, x, tolerance) && value > x; }
  // value >= x, or within the tolerance of it.
  bool isAtLeast(f64 x) const { return equalWithin(value, x, tolerance) || value > x; }
  // value <= x, or within the tolerance of it.
  bool isAtMost(f64 x) const { return equalWithin(value, x, tolerance) || x > value; }
};
}  // namespace nQVTNR100
