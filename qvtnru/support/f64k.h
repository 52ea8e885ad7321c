#pragma once
// A double that may be unset, and a range of two of them. Reading an unset one raises -213706 and
// yields 0.0; under a status that already holds an error a read yields 0.0 without a check.
#include "framework/dbg/tStatus2.h"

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

  f64 getHigh(nQVMDBG100::tStatus2& status) const { return high.get(status); }
  // Both read the high end first, then the low end.
  bool isInverted(nQVMDBG100::tStatus2& status) const;
  f64 getWidth(nQVMDBG100::tStatus2& status) const;
};
}  // namespace nQVTNR100
