// 64.64 fixed-point shifts, multiplication and whole-second rounding.
#include <gtest/gtest.h>

#include <cmath>

#include "qvtnru/support/timeArithmetic.h"

using namespace nQVTNR100;

namespace {
constexpr u64 kTop = 0x8000000000000000ULL;
constexpr u64 kAll = ~0ULL;

// Exact for values whose fraction is a short binary fraction.
tInt128 fx(f64 v) {
  // Rounding down keeps the fraction non-negative, as two's complement needs: -2.5 becomes -3 in
  // the high word and a fraction of 0.5 in the low word.
  const f64 whole = std::floor(v);
  // The low word comes first in the braces. The whole part goes through i64 because converting a
  // negative double straight to an unsigned type is undefined.
  return {static_cast<u64>((v - whole) * 18446744073709551616.0), static_cast<u64>(static_cast<i64>(whole))};
}
// Prints the high word first, the reverse of the brace order. Comparing these strings makes a
// failed check show both words.
std::string hex(const tInt128& v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%016llx:%016llx", static_cast<unsigned long long>(v.high),
                static_cast<unsigned long long>(v.low));
  return buf;
}
// The widest bounds, 2^63 - 1 and -2^63, for rows in which the limits themselves should not
// matter.
const tInt128 kUpper{0, 0x7FFFFFFFFFFFFFFFULL};
const tInt128 kLower{0, kTop};
}  // namespace

TEST(TimeArithmetic, Shifts) {
  struct tCase {
    tInt128 v;
    i32 n;
    bool arithmetic;
    tInt128 expected;
  };
  // A positive count shifts right and a negative one left. Bits cross between the words: {0x10, 1}
  // by 3 gives 2 in the low word, and the lowest bit of the high word arrives at bit 61. From a
  // count of 128 on, only the fill is left: all ones for an arithmetic right shift of a negative
  // value, otherwise zero.
  const tCase cases[] = {
      {{1, 0}, -64, false, {0, 1}},                         // a whole count to 64.64
      {{1, 0}, -65, false, {0, 2}},
      {{0x8000000000000001ULL, 0}, -1, false, {2, 1}},
      {fx(-1.0), 1, true, fx(-0.5)},
      {fx(-1.0), 1, false, {kTop, 0x7FFFFFFFFFFFFFFFULL}},  // the sign bit becomes 0
      {{0x10, 1}, 3, false, {0x2000000000000002ULL, 0}},
      {{0, kTop}, 70, true, {0xFE00000000000000ULL, kAll}},
      {{0, kTop}, 70, false, {0x0200000000000000ULL, 0}},
      {{5, 6}, 0, true, {5, 6}},
      {{5, kTop}, 128, true, {kAll, kAll}},
      {{5, kTop}, 200, false, {0, 0}},
      {{5, kTop}, -128, true, {0, 0}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << hex(c.v) << " by " << c.n << (c.arithmetic ? " arithmetic" : ""));
    tInt128 v = c.v;
    shiftInt128(v, c.n, c.arithmetic);
    EXPECT_EQ(hex(v), hex(c.expected));
  }
}

TEST(TimeArithmetic, Multiplies) {
  struct tCase {
    tInt128 a, b, expected;
  };
  // One unit in the last place, 2^-64, and its negative, to test the rounding of the discarded
  // bits: half a unit rounds away from zero, a quarter is lost.
  const tInt128 smallest{1, 0}, minusSmallest{kAll, kAll};
  const tCase cases[] = {
      {fx(1.5), fx(-2.0), fx(-3.0)},
      {fx(2.0), fx(3.0), fx(6.0)},
      {fx(0.5), fx(0.5), fx(0.25)},
      {fx(-1.5), fx(-1.5), fx(2.25)},
      {smallest, fx(0.5), smallest},            // the discarded half rounds up
      {minusSmallest, fx(0.5), minusSmallest},  // and away from zero
      {smallest, fx(0.25), {0, 0}},
      {{0, 1ULL << 62}, fx(4.0), {0, 0}},       // bits beyond 128 are dropped
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << hex(c.a) << " x " << hex(c.b));
    tInt128 a = c.a;
    multiplyFixed64x64(a, c.b);
    EXPECT_EQ(hex(a), hex(c.expected));
  }
}

TEST(TimeArithmetic, RoundsToWholeTiesToEven) {
  struct tCase {
    tInt128 v;
    tInt128 upper, lower;
    i32 incoming;
    tInt128 expected;
    i32 code;
  };
  // The value is rounded but not clamped: 5.2 against an upper bound of 4 still becomes 5, and
  // only the code reports it. The bounds are inclusive, as the last row shows. In the row just
  // below 2^63, the tie goes up to the even 2^63, which no longer fits and turns into the sign
  // bit.
  const tCase cases[] = {
      {fx(2.5), kUpper, kLower, 0, fx(2.0), 0},
      {fx(3.5), kUpper, kLower, 0, fx(4.0), 0},
      {fx(-2.5), kUpper, kLower, 0, fx(-2.0), 0},
      {fx(-3.5), kUpper, kLower, 0, fx(-4.0), 0},
      {fx(2.5000001), kUpper, kLower, 0, fx(3.0), 0},
      {fx(-0.75), kUpper, kLower, 0, fx(-1.0), 0},
      {fx(7.0), kUpper, kLower, 0, fx(7.0), 0},
      {fx(-0.25), kUpper, kLower, 0, fx(0.0), kStatusValueTooLarge},  // the sign changed
      {{kTop, 0x7FFFFFFFFFFFFFFFULL}, kUpper, kLower, 0, {0, kTop}, kStatusValueTooLarge},
      {fx(5.2), fx(4.0), kLower, 0, fx(5.0), kStatusValueTooLarge},
      {fx(-5.2), kUpper, fx(-4.0), 0, fx(-5.0), kStatusValueTooLarge},
      {fx(-5.2), kUpper, fx(-4.0), -50004, fx(-5.0), -50004},
      {fx(4.0), fx(4.0), fx(4.0), 0, fx(4.0), 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(hex(c.v));
    tInt128 v = c.v;
    i32 code = c.incoming;
    roundToWholeChecked(c.upper, c.lower, v, code);
    EXPECT_EQ(hex(v), hex(c.expected));
    EXPECT_EQ(code, c.code);
  }
}
