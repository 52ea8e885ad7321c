// Unset doubles, tolerant comparison, counts from doubles, exact values and intervals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "qvtnru/support/f64k.h"
#include "qvtnru/support/floorToU32.h"
#include "qvtnru/support/tExactValue.h"
#include "qvtnru/support/tTolerantDouble.h"

using namespace nQVTNR100;
using nQVMDBG100::tStatus2;

TEST(F64k, UnsetReads) {
  // The unset value holds 7.0 on purpose: if a read let it through, the widths would show it.
  const f64k set{2.5, 1}, unset{7.0, 0};
  struct tCase {
    f64k low, high;
    i32 incoming;
    f64 width;
    bool inverted;
    i32 code;
  };
  // The order of reads matters once one fails. With an unset high end, the error is already there
  // when the low end is read, so the width is 0.0 - 0.0 and not 0.0 - 2.5. With an unset low end,
  // the high end was read first as 2.5 and stays in the result.
  const tCase cases[] = {
      {{1.0, 1}, set, 0, 1.5, false, 0},
      {set, {1.0, 1}, 0, -1.5, true, 0},
      {unset, set, 0, 2.5, false, kStatusUnsetValueRead},  // high - 0.0
      {set, unset, 0, 0.0, false, kStatusUnsetValueRead},  // high first: then the low end reads 0.0 too
      {set, set, 200013, 0.0, false, 200013},
      {set, set, -50004, 0.0, false, -50004},  // ends read as 0.0 without a check
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low.value << "/" << c.low.known << " .. " << c.high.value << "/"
                                    << c.high.known << " in " << c.incoming);
    const f64kRange r{c.low, c.high};
    // Each call gets its own status, since an error left by the first would change what the second
    // reads.
    tStatus2 a, b;
    a.setCode(c.incoming);
    b.setCode(c.incoming);
    EXPECT_EQ(r.getWidth(a), c.width);
    EXPECT_EQ(a.getCode(), c.code);
    EXPECT_EQ(r.isInverted(b), c.inverted);
    EXPECT_EQ(b.getCode(), c.code);
  }
  tStatus2 s;
  EXPECT_EQ(unset.get(s), 0.0);
  EXPECT_EQ(s.getCode(), kStatusUnsetValueRead);
  EXPECT_STREQ(s.getComponent(), "qvtnru");
  EXPECT_STREQ(s.getFile(), "source/qvmfxx/f64k");
  // The reported position is compared with literals, so the file text and line number are part of
  // the expected result and must not drift when the reading code moves.
  EXPECT_EQ(s.getLine(), 53);
  tStatus2 w;
  w.setCode(200013);
  // A warning does not block the read: the real value comes back and the warning stays.
  EXPECT_EQ(f64kRange({set, set}).getHigh(w), 2.5);
  EXPECT_EQ(w.getCode(), 200013);
}

TEST(TolerantDouble, Comparisons) {
  // The difference of 0.05 is within 0.1 but not within 0.01, so the wider tolerance of the left
  // value is not enough to make the two equal.
  EXPECT_TRUE((tTolerantDouble{1.0, 0.1} != tTolerantDouble{1.05, 0.01}));
  EXPECT_FALSE((tTolerantDouble{1.0, 0.1} != tTolerantDouble{1.05, 0.1}));
  // At tolerance 0 a difference of 0 must still count as equal.
  EXPECT_FALSE((tTolerantDouble{3.0, 0.0} != tTolerantDouble{3.0, 0.0}));
  struct tCase {
    tTolerantDouble t;
    f64 x;
    bool less, greater, atLeast, atMost;
  };
  // Within the tolerance neither strict comparison holds and both inclusive ones do. Outside it,
  // one strict comparison holds together with the inclusive one of the same direction.
  const tCase cases[] = {
      {{1.0, 0.1}, 1.05, false, false, true, true},   // within the tolerance
      {{1.0, 0.1}, 1.1, true, false, false, true},    // |1.0 - 1.1| lies just above 0.1
      {{1.0, 0.1}, 1.5, true, false, false, true},
      {{1.0, 0.1}, 0.5, false, true, true, false},
      {{1.0, 0.0}, 1.0, false, false, true, true},    // identical values are equal at tolerance 0
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t.value << " +- " << c.t.tolerance << " vs " << c.x);
    EXPECT_EQ(c.t.isLessThan(c.x), c.less);
    EXPECT_EQ(c.t.isGreaterThan(c.x), c.greater);
    EXPECT_EQ(c.t.isAtLeast(c.x), c.atLeast);
    EXPECT_EQ(c.t.isAtMost(c.x), c.atMost);
  }
}

TEST(FloorToU32, ClampsAndTolerates) {
  struct tCase {
    f64 x;
    u32 plain, tolerant;
  };
  // Out-of-range input must be caught before the cast, because converting such a double to u32 is
  // undefined: negatives and NaN give 0, and 4294967296.7 gives the largest u32. The tolerant form
  // differs only just below a whole number, where 2.9999999 counts as 3.
  const tCase cases[] = {
      {-0.5, 0, 0},
      {0.0, 0, 0},
      {2.9999999, 2, 3},
      {3.0, 3, 3},
      {4294967295.0, 4294967295u, 4294967295u},
      {4294967296.7, 4294967295u, 4294967295u},
      {-INFINITY, 0, 0},
      {INFINITY, 4294967295u, 4294967295u},
      {NAN, 0, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(floorToU32(c.x), c.plain);
    EXPECT_EQ(floorToU32Tolerant(c.x), c.tolerant);
  }
}

TEST(ExactValue, AlignExponents) {
  struct tCase {
    tExactValue a, b;
    i32 incoming;
    tExactValue alignedA, alignedB;
    i32 code;
  };
  // The value with the larger exponent is rewritten to the smaller one, so nothing is lost: 5e0
  // beside 250e-3 becomes 5000e-3. The new mantissa must fit 32 signed bits: 2e3 at exponent -6 is
  // 2000000000 and fits, and -2147483 times 1000 fits, but -2147484 times 1000 falls below
  // -2147483648.
  const tCase cases[] = {
      {{5, 0, 1}, {250, -3, 1}, 0, {5000, -3, 1}, {250, -3, 1}, 0},
      {{250, -3, 1}, {5, 0, 1}, 0, {250, -3, 1}, {5000, -3, 1}, 0},
      {{2, 3, 1}, {1, -6, 1}, 0, {2000000000, -6, 1}, {1, -6, 1}, 0},
      {{3, 3, 1}, {1, -6, 1}, 0, {3, 3, 1}, {1, -6, 1}, kStatusUnsupportedCase},  // 3e9 does not fit
      {{3, 6, 1}, {1, -15, 1}, 0, {3, 6, 1}, {1, -15, 1}, kStatusUnsupportedCase},  // 3e21 does not fit
      {{0, 6, 1}, {1, -15, 1}, 0, {0, -15, 1}, {1, -15, 1}, 0},                     // zero always fits
      {{1, 1, 1}, {1, 0, 1}, 0, {1, 1, 1}, {1, 0, 1}, kStatusUnsupportedCase},      // not a multiple of 3
      {{1, 0, 1}, {1, 0, 2}, 0, {1, 0, 1}, {1, 0, 2}, kStatusUnsupportedCase},      // units differ
      {{1, 0, 1}, {1, 0, 2}, -50004, {1, 0, 1}, {1, 0, 2}, -50004},
      {{-2147483, 0, 1}, {1, -3, 1}, 0, {-2147483000, -3, 1}, {1, -3, 1}, 0},
      {{-2147484, 0, 1}, {1, -3, 1}, 0, {-2147484, 0, 1}, {1, -3, 1}, kStatusUnsupportedCase},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.mantissa << "e" << c.a.exponent << " with " << c.b.mantissa << "e"
                                    << c.b.exponent);
    tExactValue a = c.a, b = c.b;
    i32 code = c.incoming;
    tExactValue::alignExponents(a, b, code);
    EXPECT_EQ(code, c.code);
    // Both operands are compared in the failing rows too, since a refused alignment must leave
    // them as they were.
    EXPECT_EQ(a.mantissa, c.alignedA.mantissa);
    EXPECT_EQ(a.exponent, c.alignedA.exponent);
    EXPECT_EQ(b.mantissa, c.alignedB.mantissa);
    EXPECT_EQ(b.exponent, c.alignedB.exponent);
  }
}

TEST(ExactValue, ToDoubleAndTaggedEquality) {
  // The exponent 1, which is not a multiple of 3, does not scale the mantissa: the result is 7.0,
  // not 70.0.
  EXPECT_EQ(tExactValue::toDouble({7, 1, 0}), 7.0);
  EXPECT_EQ(tExactValue::toDouble({-25, -3, 0}), -0.025);
  EXPECT_EQ(tExactValue::toDouble({3, 6, 0}), 3e6);
  EXPECT_EQ(tExactValue::toDouble({4, -15, 0}), 4e-15);

  tStatus2 s;
  EXPECT_TRUE(tExactValue::equals({1, {5, 0, 1}}, {1, {5000, -3, 1}}, s));
  // The first number is a tag that must match before the values count; here the values are the
  // same and only the tags differ.
  EXPECT_FALSE(tExactValue::equals({1, {5, 0, 1}}, {2, {5, 0, 1}}, s));
  EXPECT_FALSE(tExactValue::equals({1, {5, 0, 1}}, {1, {5, 0, 2}}, s));
  EXPECT_FALSE(tExactValue::equals({1, {5, 0, 1}}, {1, {5001, -3, 1}}, s));
  // The pair with different units has not raised an error either, although aligning such values
  // would: unlike units simply make the values unequal.
  EXPECT_EQ(s.getCode(), 0);
  // An alignment that fails reports and compares the mantissas as they stand.
  EXPECT_TRUE(tExactValue::equals({1, {3, 6, 1}}, {1, {3, -15, 1}}, s));
  // 3e6 and 3e-15 were just called equal because both mantissas are 3, so a caller must look at
  // the status before relying on the result.
  EXPECT_EQ(s.getCode(), kStatusUnsupportedCase);
}

TEST(ExactInterval, EqualityAndContainment) {
  i32 code = 0;
  EXPECT_TRUE(tExactInterval::equals({{-10, 0, 1}, {10, 0, 1}}, {{-10000, -3, 1}, {10000, -3, 1}}, code));
  // A different unit at one end is enough to make the intervals unequal, and it sets no error
  // code.
  EXPECT_FALSE(tExactInterval::equals({{-10, 0, 1}, {10, 0, 1}}, {{-10, 0, 2}, {10, 0, 1}}, code));
  EXPECT_FALSE(tExactInterval::equals({{-10, 0, 1}, {10, 0, 1}}, {{-10, 0, 1}, {9, 0, 1}}, code));
  EXPECT_EQ(code, 0);

  const tExactInterval zeroToTen{{0, 0, 1}, {10, 0, 1}};
  // Both ends are widened by 1e-7: 0.00000005 beyond an end is still inside, 0.0000002 is not.
  EXPECT_TRUE(tExactInterval::contains(zeroToTen, -0.00000005));
  EXPECT_FALSE(tExactInterval::contains(zeroToTen, -0.0000002));
  EXPECT_TRUE(tExactInterval::contains(zeroToTen, 10.00000005));
  EXPECT_FALSE(tExactInterval::contains(zeroToTen, 10.0000002));
}

TEST(ExactInterval, Coverage) {
  const tExactInterval tenVolts{{-10, 0, 1}, {10, 0, 1}};
  struct tCase {
    f64 low, high;
    i32 unit;
    tExactInterval interval;
    i32 incoming;
    f64 coverage;
    i32 code;
  };
  // Coverage is the requested width over the interval's width, here 5 / 20 = 0.25, and it is 0
  // unless both requested ends lie inside. A zero-width interval gives 0 instead of dividing by
  // zero. In the last row 0.0 is within 1e-7 of both ends, so it passes the containment check and
  // the negative width is what gets reported.
  const tCase cases[] = {
      {0.0, 5.0, 1, tenVolts, 0, 0.25, 0},
      {-11.0, 5.0, 1, tenVolts, 0, 0.0, 0},   // outside
      {5.0, 0.0, 1, tenVolts, 0, 0.0, kStatusUnsupportedCase},
      {0.0, 5.0, 2, tenVolts, 0, 0.0, 0},     // another unit
      {0.0, 5.0, 1, tenVolts, -50004, 0.0, -50004},
      {1.0, 1.0, 1, {{1, 0, 1}, {1, 0, 1}}, 0, 0.0, 0},  // zero width
      {5.0, 5.0, 1, {{10, 0, 1}, {0, 0, 1}}, 0, 0.0, 0},  // inverted: 5 is not inside
      {0.0, 0.0, 1, {{0, 0, 1}, {-1, -9, 1}}, 0, 0.0, kStatusUnsupportedCase},  // negative width within 1e-7
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high << " unit " << c.unit);
    i32 code = c.incoming;
    EXPECT_DOUBLE_EQ(tExactInterval::getCoverage(c.low, c.high, c.unit, c.interval, code), c.coverage);
    EXPECT_EQ(code, c.code);
  }
}

TEST(ExactInterval, OrderingOfCandidates) {
  // Asks for 0 to 1, so the coverages below are 1/10 for plus10, 1/2 for plus2 and pm1, and 1/20
  // for pm10.
  const tCoverageRequest request{0.0, 1.0, 1};
  const tExactInterval plus10{{0, 0, 1}, {10, 0, 1}}, plus2{{0, 0, 1}, {2, 0, 1}}, pm10{{-10, 0, 1}, {10, 0, 1}},
      pm1{{-1, 0, 1}, {1, 0, 1}}, other{{0, 0, 2}, {1, 0, 2}};
  // A missing interval is never less and never greater, whichever side it is on.
  EXPECT_FALSE(tExactInterval::isCoverageLess(request, nullptr, &plus2));
  EXPECT_FALSE(tExactInterval::isCoverageLess(request, &plus2, nullptr));
  EXPECT_TRUE(tExactInterval::isCoverageLess(request, &plus10, &plus2));
  EXPECT_FALSE(tExactInterval::isCoverageLess(request, &plus2, &plus10));

  std::vector<const tExactInterval*> candidates{&plus2, &other, &pm1, &plus10, &pm10};
  // std::sort needs a strict weak ordering. The list starts out of order, with pm1 and plus2 at
  // the same coverage of 0.5, so only the rule about reaching below zero separates them.
  std::sort(candidates.begin(), candidates.end(), [&](const tExactInterval* a, const tExactInterval* b) {
    return tExactInterval::isOrderedBefore(request, a, b);
  });
  // Below zero first (by rising coverage: 0.05 then 0.5), then the others (0 for the other unit,
  // 0.1, 0.5).
  EXPECT_EQ(candidates, (std::vector<const tExactInterval*>{&pm10, &pm1, &other, &plus10, &plus2}));
}
