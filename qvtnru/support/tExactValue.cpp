#include "qvtnru/support/tExactValue.h"

#include <cmath>

namespace nQVTNR100 {
namespace {
// Lowers the exponent to meet `target` in steps of 3, scaling the mantissa by 1000 a step. False
// once the mantissa leaves 32 bits (it only grows from there).
bool lowerExponent(i64& mantissa, i32& exponent, i32 target) {
  // The division rounds up, so a gap that is no multiple of 3 overshoots. With exponents 4 and 0,
  // the first drops to -2, the second then to -3, and alignExponents sees that they never meet. A
  // gap of 6 takes exactly 2 steps.
  const i32 steps = (exponent - target + 2) / 3;
  exponent -= 3 * steps;
  // Zero is zero at any exponent and needs no scaling.
  for (i32 i = 0; i < steps && mantissa != 0; ++i) {
    mantissa *= 1000;
    // Checking after each step keeps the 64-bit product from overflowing. 3000 lowered from
    // exponent 3 to -3 passes 3000000, then fails at 3000000000.
    if (mantissa > INT32_MAX || mantissa < INT32_MIN) return false;
  }
  return true;
}
}  // namespace

void tExactValue::alignExponents(tExactValue& a, tExactValue& b, i32& code) {
  if (a.unit != b.unit) {
    nQVPAL100::storeCode(code, kStatusUnsupportedCase);
    return;
  }
  // The work is done on 64-bit copies, written back only after every check has passed. 5 at
  // exponent 0 and 5000 at -3 both end as 5000 at -3.
  i64 ma = a.mantissa, mb = b.mantissa;
  i32 ea = a.exponent, eb = b.exponent;
  bool fits = true;
  if (ea > eb) fits = lowerExponent(ma, ea, eb);
  if (fits && eb > ea) fits = lowerExponent(mb, eb, ea);
  if (!fits || ea != eb) {
    nQVPAL100::storeCode(code, kStatusUnsupportedCase);
    return;
  }
  a.mantissa = static_cast<i32>(ma);
  a.exponent = static_cast<i16>(ea);
  b.mantissa = static_cast<i32>(mb);
  b.exponent = static_cast<i16>(eb);
}

f64 tExactValue::toDouble(const tExactValue& v) {
  const f64 m = static_cast<f64>(v.mantissa);
  switch (v.exponent) {
    case -15: return m * 1e-15;
    case -12: return m * 1e-12;
    case -9: return m * 1e-9;
    case -6: return m * 1e-6;
    case -3: return m * 0.001;
    case 3: return m * 1000.0;
    case 6: return m * 1e6;
    default: return m;
  }
}

bool tExactValue::equals(const tTaggedExactValue& a, const tTaggedExactValue& b, nQVMDBG100::tStatus2& status) {
  if (a.tag != b.tag || a.value.unit != b.value.unit) return false;
  tExactValue x = a.value, y = b.value;
  // With a fatal status no alignment takes place, and the mantissas are compared as stored,
  // whatever their exponents.
  if (status.isNotFatal()) {
    i32 code = 0;
    alignExponents(x, y, code);
    if (code < 0) status.setCode(code);
  }
  return x.mantissa == y.mantissa;
}

namespace {
// The ends' units match and their aligned mantissas are equal.
bool sameEnd(const tExactValue& a, const tExactValue& b, i32& code) {
  // Tested first so that differing units mean "not equal"; alignExponents would store an error for
  // them.
  if (a.unit != b.unit) return false;
  tExactValue x = a, y = b;
  if (code >= 0) tExactValue::alignExponents(x, y, code);
  return x.mantissa == y.mantissa;
}

bool withinEnd(f64 x, f64 end, bool below) {
  // `below` marks the low end. The tolerance is absolute, not relative to the interval: for a high
  // end of 10, 10.00000005 is inside and 10.000001 is not.
  return x == end || (below ? x > end : x < end) || std::fabs(x - end) < 1e-7;
}
}  // namespace

bool tExactInterval::equals(const tExactInterval& a, const tExactInterval& b, i32& code) {
  return sameEnd(a.low, b.low, code) && sameEnd(a.high, b.high, code);
}

bool tExactInterval::contains(const tExactInterval& interval, f64 x) {
  return withinEnd(x, tExactValue::toDouble(interval.low), true) &&
         withinEnd(x, tExactValue::toDouble(interval.high), false);
}

f64 tExactInterval::getCoverage(f64 requestLow, f64 requestHigh, i32 unit, const tExactInterval& interval,
                                i32& code) {
  if (code < 0 || unit != interval.low.unit || unit != interval.high.unit || !contains(interval, requestLow) ||
      !contains(interval, requestHigh))
    return 0.0;
  const f64 requested = requestHigh - requestLow;
  if (requested < 0.0) {
    nQVPAL100::storeCode(code, kStatusUnsupportedCase);
    return 0.0;
  }
  const f64 width = tExactValue::toDouble(interval.high) - tExactValue::toDouble(interval.low);
  if (width < 0.0) {
    nQVPAL100::storeCode(code, kStatusUnsupportedCase);
    return 0.0;
  }
  // An interval of no width gives 0.0 instead of a division by zero. A request of -5 to 5 in an
  // interval of -10 to 10 gives 10 / 20 = 0.5.
  return width == 0.0 ? 0.0 : requested / width;
}

bool tExactInterval::isCoverageLess(const tCoverageRequest& request, const tExactInterval* a,
                                    const tExactInterval* b) {
  if (!a || !b) return false;
  // The code is local and is dropped. An error from the first coverage makes the second 0.0 as
  // well, so the comparison yields false.
  i32 code = 0;
  const i32 unit = static_cast<i32>(request.unit);
  const f64 coverageA = getCoverage(request.low, request.high, unit, *a, code);
  const f64 coverageB = getCoverage(request.low, request.high, unit, *b, code);
  return coverageB > coverageA;
}

bool tExactInterval::isOrderedBefore(const tCoverageRequest& request, const tExactInterval* a,
                                     const tExactInterval* b) {
  // Both pointers must be non-null here, as they are read before isCoverageLess tests them. The
  // mantissa's sign is enough, since scaling by a power of ten never changes it.
  const bool aNegative = a->low.mantissa < 0, bNegative = b->low.mantissa < 0;
  if (aNegative != bNegative) return aNegative;
  // The better fit sorts later: for a request of 0 to 5, the interval 0 to 10 (0.5) comes before 0
  // to 5 (1.0).
  return isCoverageLess(request, a, b);
}
}  // namespace nQVTNR100
