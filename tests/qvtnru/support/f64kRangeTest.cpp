// The optional-double range: copy and assignment rules, ordering, comparison, mapping and rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qvtnru/support/f64k.h"

namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::f64k;
using nQVTNR100::f64kRange;

// Both helpers store the number; only the flag differs. An unset end can thus carry a telling
// value, and the tests can see whether the code reads it.
constexpr f64k set(f64 v) { return f64k{v, 1}; }
constexpr f64k unset(f64 v) { return f64k{v, 0}; }

TEST(F64kRange, CopyKeepsSetEndsAndLeavesUnsetOnesZero) {
  const f64kRange source(unset(7.0), set(3.0));
  // The copy starts from zero and takes over set ends only, so the 7.0 of the unset end is
  // dropped.
  const f64kRange copy(source);
  EXPECT_EQ(copy.low.known, 0u);
  EXPECT_EQ(copy.low.value, 0.0);
  EXPECT_EQ(copy.high.known, 1u);
  EXPECT_EQ(copy.high.value, 3.0);
}

TEST(F64kRange, AssignmentClearsTheFlagOfAnUnsetEndAndKeepsItsOldValue) {
  f64kRange target(set(-4.0), set(4.0));
  // Unlike copying, assignment writes into an existing range: the low end loses its flag but still
  // holds -4.0, neither the 9.0 of the source nor 0. The value of an unset end therefore means
  // nothing.
  target = f64kRange(unset(9.0), set(2.0));
  EXPECT_EQ(target.low.known, 0u);
  EXPECT_EQ(target.low.value, -4.0);
  EXPECT_EQ(target.high.value, 2.0);
  EXPECT_EQ(target.high.known, 1u);
}

TEST(F64kRange, IsIncreasing) {
  struct tCase {
    f64kRange range;
    u32 expected;
  };
  // The order is strict, so equal ends give 0. An unset end also gives 0, without an error.
  const tCase cases[] = {
      {{set(-1.0), set(1.0)}, 1}, {{set(1.0), set(1.0)}, 0}, {{set(2.0), set(1.0)}, 0},
      {{unset(-1.0), set(1.0)}, 0}, {{set(-1.0), unset(1.0)}, 0},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    EXPECT_EQ(c.range.isIncreasing(status), c.expected) << c.range.low.value << " " << c.range.high.value;
    EXPECT_EQ(status.getCode(), 0);
  }
  tStatus2 failed;
  failed.setCode(-1);
  EXPECT_EQ(f64kRange(set(-1.0), set(1.0)).isIncreasing(failed), 0u);
}

TEST(F64kRange, DiffersFromComparesBothEndsAndCountsUnsetOnesAsZero) {
  const f64kRange a(set(-1.0), set(1.0));
  EXPECT_EQ(a.differsFrom(f64kRange(set(-1.0), set(1.0))), 0u);
  EXPECT_EQ(a.differsFrom(f64kRange(set(-1.0), set(2.0))), 1u);
  EXPECT_EQ(a.differsFrom(f64kRange(set(-2.0), set(1.0))), 1u);
  // An unset end reads as 0, and so does every end read after it.
  EXPECT_EQ(f64kRange(set(5.0), unset(3.0)).differsFrom(f64kRange(set(6.0), set(0.0))), 0u);
  EXPECT_EQ(f64kRange(unset(5.0), unset(3.0)).differsFrom(f64kRange()), 0u);
}

TEST(F64kRange, MapLinear) {
  tStatus2 status;
  const f64kRange volts(set(-10.0), set(10.0));
  // A range may run downward, so the highest voltage maps to the lowest code.
  const f64kRange codes(set(256.0), set(0.0));
  EXPECT_EQ(f64kRange::mapLinear(0.0, volts, codes, status), 128.0);
  EXPECT_EQ(f64kRange::mapLinear(10.0, volts, codes, status), 0.0);
  // (141 - 256) / (0 - 256) is 0.44921875; times 20, minus 10, gives -1.015625. The steps are
  // exact in binary, which is why plain equality works here.
  EXPECT_EQ(f64kRange::mapLinear(141.0, codes, volts, status), -1.015625);
  EXPECT_EQ(status.getCode(), 0);
  // An unset end is -213706 and gives 0.
  EXPECT_EQ(f64kRange::mapLinear(1.0, f64kRange(unset(0.0), set(1.0)), codes, status), 0.0);
  EXPECT_EQ(status.getCode(), nQVTNR100::kStatusUnsetValueRead);
}

TEST(F64kRange, ClampRoundToU16) {
  // Converting NaN or an out-of-range double to an integer is undefined in C++, so these inputs
  // have to be caught before the cast.
  const f64 nan = std::numeric_limits<f64>::quiet_NaN();
  const f64 inf = std::numeric_limits<f64>::infinity();
  const struct {
    f64 x;
    u16 expected;
  } cases[] = {{65534.4, 65534}, {65534.6, 65535}, {70000.0, 65535}, {-0.4, 0}, {-3.0, 0}, {127.5, 128},
               {nan, 0},         {inf, 65535},     {-inf, 0}};
  for (const auto& c : cases) EXPECT_EQ(f64kRange::clampRoundToU16(c.x), c.expected) << c.x;
  // A degenerate range maps to NaN, which rounds to 0.
  tStatus2 status;
  // Both differences are zero, so the mapping divides 0 by 0.
  const f64kRange point(set(1.0), set(1.0));
  EXPECT_EQ(f64kRange::clampRoundToU16(f64kRange::mapLinear(1.0, point, point, status)), 0);
}
}  // namespace

TEST(F64kRange, ContainmentIsTolerantAndNeedsTheOuterHighEnd) {
  struct tCase {
    f64kRange outer;
    f64 low;
    f64 high;
    bool contained;
  };
  // With a tolerance of 1e-7, an excess of 5e-8 still counts as inside and 2e-7 does not. An unset
  // low end of the outer range means no lower limit, so -100 passes, but an unset high end
  // contains nothing.
  const tCase cases[] = {
      {{set(-10.0), set(10.0)}, -5.0, 5.0, true},
      {{set(-10.0), set(10.0)}, -10.0 - 5e-8, 10.0 + 5e-8, true},
      {{set(-10.0), set(10.0)}, -10.0 - 2e-7, 5.0, false},
      {{set(-10.0), set(10.0)}, 0.0, 10.0 + 2e-7, false},
      {{unset(0.0), set(10.0)}, -100.0, 10.0, true},
      {{set(0.0), unset(0.0)}, 1.0, 2.0, false},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    EXPECT_EQ(f64kRange::containsRange(c.outer, f64kRange(set(c.low), set(c.high)), 1e-7, status), c.contained)
        << c.low << " " << c.high;
    // Testing the two ends one at a time must agree with testing the range as a whole.
    EXPECT_EQ(f64kRange::containsValue(c.outer, {c.low, 1e-7}, status) &&
                  f64kRange::containsValue(c.outer, {c.high, 1e-7}, status),
              c.contained);
    EXPECT_EQ(status.getCode(), 0);
  }
  tStatus2 status;
  // An unset end of the inner range is an error, whereas an unset end of the outer range leaves
  // the status at 0.
  EXPECT_FALSE(f64kRange::containsRange({set(0.0), set(1.0)}, f64kRange(unset(0.5), set(0.5)), 1e-7, status));
  EXPECT_EQ(status.getCode(), nQVTNR100::kStatusUnsetValueRead);
}
