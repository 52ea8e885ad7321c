#pragma once
// A double that may be unset, and a range of two of them. Reading an unset one raises -213706 and
// yields 0.0; under a status that already holds an error a read yields 0.0 without a check.
#include "framework/dbg/tStatus2.h"
#include "qvtnru/support/tTolerantDouble.h"

namespace nQVTNR100 {
inline constexpr i32 kStatusUnsetValueRead = -213706;

struct f64k {
  f64 value = 0.0;
  u32 known = 0;  // non-zero when the value is set

  f64 get(nQVMDBG100::tStatus2& status) const;
};

struct f64kRange {
  f64k low;
  f64k high;

  f64kRange() = default;
  f64kRange(const f64k& lower, const f64k& upper) : low(lower), high(upper) {}
  // Each end is copied with its set flag when set; an unset end stays unset with value 0.
  f64kRange(const f64kRange& other);
  // Each end: a set source end copies value and flag; an unset one clears the flag and leaves the
  // old value.
  f64kRange& operator=(const f64kRange& other);

  f64 getHigh(nQVMDBG100::tStatus2& status) const { return high.get(status); }
  // Both read the high end first, then the low end.
  bool isInverted(nQVMDBG100::tStatus2& status) const;
  f64 getWidth(nQVMDBG100::tStatus2& status) const;

  // 1 when both ends are set and high > low; 0 otherwise (also under an error).
  u32 isIncreasing(nQVMDBG100::tStatus2& status) const;
  // 1 when the high ends differ or, those equal, the low ends differ; an unset end, and every end
  // read after it, counts as 0.
  u32 differsFrom(const f64kRange& other) const;
  bool operator==(const f64kRange& other) const { return !differsFrom(other); }

  // Tolerant containment in `outer`: with its low end set, the inner low (or the value) must be at
  // least that end within the tolerance; with its high end unset the answer is false; otherwise the
  // inner high (or the value) must be at most the high end within the tolerance.
  static bool containsRange(const f64kRange& outer, const f64kRange& inner, f64 tolerance,
                            nQVMDBG100::tStatus2& status);
  static bool containsValue(const f64kRange& outer, const tTolerantDouble& value, nQVMDBG100::tStatus2& status);

  // x carried linearly from `from` onto `to`; reads from.low, from.high, to.low, to.high in this
  // order; 0 under an error. A degenerate `from` gives NaN or an infinity, as the arithmetic does.
  static f64 mapLinear(f64 x, const f64kRange& from, const f64kRange& to, nQVMDBG100::tStatus2& status);
  // x + 0.5 truncated toward zero and clamped to [0, 65535]; NaN gives 0.
  static u16 clampRoundToU16(f64 x);
};
}  // namespace nQVTNR100
