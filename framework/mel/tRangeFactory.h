#pragma once
// Turns static range descriptors into range objects. The factory keeps every range it makes for
// the life of the process and hands out the same object again for a descriptor with the same
// address and contents, so attributes may keep the pointer.
//
// Continuous ranges let [minimum, maximum] through (NaN never) and reject everything else; their
// code word is kept but does not change that.
// Discrete ranges let the listed values through (strings without regard to case, coerced to the
// listed spelling). A value not in the list is moved by codeB, and when that finds nothing by codeC:
// 1 = to the largest listed value below it, 2 = to the smallest listed value above it, any other
// code = no move. Strings are never moved. What cannot be moved is rejected with -200077.
#include "framework/dbg/tStatus2.h"
#include "framework/mel/iRange.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/mel/tRangeFlyweight.h"

namespace nQVMEL200 {
inline constexpr u32 kCoerceDown = 1;
inline constexpr u32 kCoerceUp = 2;

class QV_FRAMEWORK_API tRangeFactory {
 public:
  // Null and -50352 when the range cannot be allocated; null under an error.
  static const iRange<i32>* getRangeInstancePtr(const tDiscreteRangeFlyweight<i32>& flyweight, nQVMDBG100::tStatus2& status);
  static const iRange<u32>* getRangeInstancePtr(const tDiscreteRangeFlyweight<u32>& flyweight, nQVMDBG100::tStatus2& status);
  static const iRange<f64>* getRangeInstancePtr(const tDiscreteRangeFlyweight<f64>& flyweight, nQVMDBG100::tStatus2& status);
  static const iRange<nQVTVXS100::tCaseInsensitiveBasicString>* getRangeInstancePtr(
      const tDiscreteRangeFlyweight<const char16_t*>& flyweight, nQVMDBG100::tStatus2& status);
  static const iRange<f64>* getRangeInstancePtr(const tContinuousRangeFlyweight<f64>& flyweight, nQVMDBG100::tStatus2& status);
  static const iRange<u32>* getRangeInstancePtr(const tContinuousRangeFlyweight<u32>& flyweight, nQVMDBG100::tStatus2& status);
  static const iRange<u64>* getRangeInstancePtr(const tContinuousRangeFlyweight<u64>& flyweight, nQVMDBG100::tStatus2& status);

  // Range objects made so far (tests and diagnostics).
  static u32 getRangeCount();
};
}  // namespace nQVMEL200
