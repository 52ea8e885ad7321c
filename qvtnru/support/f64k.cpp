/*
 * Implements the possibly unset double and the range built from two of them. Range operations that
 * need an end go through f64k::get, which raises on an unset end and then yields 0.0. Since get
 * returns early under a fatal status, the first error stays and later reads also give 0.0. Results
 * computed from those zeros therefore count only while the status holds no error.
 */
#include "qvtnru/support/f64k.h"

#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
f64 f64k::get(nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return 0.0;
  if (!known) {
    // The source name and line are fixed here, so moving this code does not change the origin that
    // the error reports.
    raiseAtLine(status, kStatusUnsetValueRead, "source/qvmfxx/f64k", 53);
    return 0.0;
  }
  return value;
}

bool f64kRange::containsRange(const f64kRange& outer, const f64kRange& inner, f64 tolerance,
                              nQVMDBG100::tStatus2& status) {
  // The inner low end is read only when the outer one is set. If it is unset, 0.0 may pass this
  // test, and the isNotFatal check at the end still makes the answer false.
  if (outer.low.known && !tTolerantDouble{inner.low.get(status), tolerance}.isAtLeast(outer.low.value)) return false;
  if (!outer.high.known) return false;
  const f64 high = inner.high.get(status);
  return status.isNotFatal() && tTolerantDouble{high, tolerance}.isAtMost(outer.high.value);
}

bool f64kRange::containsValue(const f64kRange& outer, const tTolerantDouble& value, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return false;
  if (outer.low.known && !value.isAtLeast(outer.low.value)) return false;
  return outer.high.known && value.isAtMost(outer.high.value);
}

bool f64kRange::isInverted(nQVMDBG100::tStatus2& status) const {
  const f64 h = high.get(status);
  const f64 l = low.get(status);
  return l > h;
}

// Negative for an inverted range: high 2 and low 5 give -3.
f64 f64kRange::getWidth(nQVMDBG100::tStatus2& status) const {
  const f64 h = high.get(status);
  const f64 l = low.get(status);
  return h - l;
}
}  // namespace nQVTNR100

namespace nQVTNR100 {
f64kRange::f64kRange(const f64kRange& other) {
  if (other.low.known) low = other.low;
  if (other.high.known) high = other.high;
}

// Clearing the flag is enough to unset an end, because get tests the flag before it uses the
// value.
f64kRange& f64kRange::operator=(const f64kRange& other) {
  if (other.low.known) low = other.low;
  else low.known = 0;
  if (other.high.known) high = other.high;
  else high.known = 0;
  return *this;
}

// Testing the flags first means an unset end gives 0 without raising.
u32 f64kRange::isIncreasing(nQVMDBG100::tStatus2& status) const {
  if (!low.known || !high.known) return 0;
  const f64 l = low.get(status);
  const f64 h = high.get(status);
  return h > l ? 1 : 0;
}

u32 f64kRange::differsFrom(const f64kRange& other) const {
  nQVMDBG100::tStatus2 scratch;
  if (high.get(scratch) != other.high.get(scratch)) return 1;
  return low.get(scratch) != other.low.get(scratch) ? 1 : 0;
}

f64 f64kRange::mapLinear(f64 x, const f64kRange& from, const f64kRange& to, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0.0;
  const f64 fromLow = from.low.get(status);
  const f64 fromHigh = from.high.get(status);
  const f64 toLow = to.low.get(status);
  const f64 toHigh = to.high.get(status);
  if (status.isFatal()) return 0.0;
  // For example, x = 5 from [0, 10] onto [100, 200] gives 100 + 100 * 5 / 10 = 150.
  return toLow + (toHigh - toLow) * (x - fromLow) / (fromHigh - fromLow);
}

u16 f64kRange::clampRoundToU16(f64 x) {
  const f64 rounded = x + 0.5;
  if (rounded > 65535.0) return 65535;
  if (!(rounded >= 0.0)) return 0;  // below 0, or NaN
  return static_cast<u16>(rounded);
}
}  // namespace nQVTNR100
