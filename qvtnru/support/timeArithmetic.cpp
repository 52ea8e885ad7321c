/*
 * Works on 64.64 values held as two 64-bit halves in two's complement. Multiplication runs on
 * magnitudes and restores the sign at the end, while shifts and rounding act on the signed form
 * directly.
 */
#include "qvtnru/support/timeArithmetic.h"

namespace nQVTNR100 {
namespace {
constexpr u64 kSignBit = 0x8000000000000000ULL;

bool isNegative(const tInt128& v) { return (v.high & kSignBit) != 0; }

void negate(tInt128& v) {
  v.low = ~v.low + 1;
  // The +1 carries into the high half only when the low half wraps to 0.
  v.high = ~v.high + (v.low == 0 ? 1 : 0);
}

// Signed comparison a < b.
bool lessThan(const tInt128& a, const tInt128& b) {
  const i64 ha = static_cast<i64>(a.high), hb = static_cast<i64>(b.high);
  return ha != hb ? ha < hb : a.low < b.low;
}
}  // namespace

void shiftInt128(tInt128& v, i32 n, bool arithmetic) {
  // Taken before any half moves, since the shift overwrites the sign bit.
  const u64 fill = arithmetic && isNegative(v) ? ~0ULL : 0;
  if (n == 0) return;
  if (n <= -128) {
    v = {};
    return;
  }
  if (n >= 128) {
    v = {fill, fill};
    return;
  }
  if (n < 0) {
    u32 left = static_cast<u32>(-n);
    if (left >= 64) {
      v.high = v.low;
      v.low = 0;
      left -= 64;
    }
    // Skipping 0 avoids a shift by 64, which is undefined; n = -64 ends here with low moved to
    // high.
    if (left > 0) {
      v.high = (v.high << left) | (v.low >> (64 - left));
      v.low <<= left;
    }
    return;
  }
  u32 right = static_cast<u32>(n);
  if (right >= 64) {
    v.low = v.high;
    v.high = fill;
    right -= 64;
  }
  if (right > 0) {
    v.low = (v.low >> right) | (v.high << (64 - right));
    v.high = (v.high >> right) | (fill << (64 - right));
  }
}

void multiplyFixed64x64(tInt128& a, const tInt128& b) {
  using u128 = unsigned __int128;
  // Copies keep the operands intact even if a and b are the same object.
  tInt128 x = a, y = b;
  const bool negative = isNegative(x) != isNegative(y);
  if (isNegative(x)) negate(x);
  if (isNegative(y)) negate(y);
  // Limbs of the 256-bit product p3:p2:p1:p0.
  const u128 ll = static_cast<u128>(x.low) * y.low;
  const u128 lh = static_cast<u128>(x.low) * y.high;
  const u128 hl = static_cast<u128>(x.high) * y.low;
  const u128 hh = static_cast<u128>(x.high) * y.high;
  const u64 p0 = static_cast<u64>(ll);
  const u128 middle = (ll >> 64) + static_cast<u64>(lh) + static_cast<u64>(hl);
  const u64 p1 = static_cast<u64>(middle);
  // 1.5 x 1.5: the middle sum is 2^64 + 2^62, so p1 is 0.25 and the carry makes p2 = 2.
  const u128 upper = (middle >> 64) + (lh >> 64) + (hl >> 64) + static_cast<u64>(hh);
  const u64 p2 = static_cast<u64>(upper);
  tInt128 r{p1, p2};
  if (p0 & kSignBit) {
    ++r.low;
    if (r.low == 0) ++r.high;
  }
  if (negative) negate(r);
  a = r;
}

void roundToWholeChecked(const tInt128& upper, const tInt128& lower, tInt128& v, i32& code) {
  const bool negative = isNegative(v);
  u64 removed = v.low;  // the magnitude cut off, in 64-bit fraction units
  // Step up to the whole number nearer zero: -2.75 is high -3, fraction 0.25, and becomes -2 with
  // 0.75 removed, then rounds back to -3.
  if (negative && v.low != 0) {
    removed = ~v.low + 1;  // 1 - fraction
    ++v.high;
  }
  v.low = 0;
  if (removed > kSignBit || (removed == kSignBit && (v.high & 1) != 0)) v.high += negative ? ~0ULL : 1;
  if (isNegative(v) != negative || lessThan(upper, v) || lessThan(v, lower))
    nQVPAL100::storeCode(code, kStatusValueTooLarge);
}
}  // namespace nQVTNR100
