#pragma once
// Exact engineering values: a decimal mantissa, a power-of-ten exponent and a unit; intervals of them.
#include "framework/dbg/tStatus2.h"
#include "framework/pal/tTypes.h"

namespace nQVTNR100 {
inline constexpr i32 kStatusUnsupportedCase = -50150;

struct tTaggedExactValue;

struct tExactValue {
  i32 mantissa = 0;
  i16 exponent = 0;  // one of -15, -12, -9, -6, -3, 0, 3, 6
  i16 unit = 0;

  // Rewrites both to one exponent (the smaller, when the exponents differ by a multiple of 3). Units
  // that differ, exponents that cannot meet or a scaled mantissa outside 32 bits store -50150 in
  // `code` (an error already there stays) and change neither.
  static void alignExponents(tExactValue& a, tExactValue& b, i32& code);
  // The mantissa scaled by the listed exponents; any other exponent leaves it unscaled.
  static f64 toDouble(const tExactValue& v);
  // Same tag, same unit and equal aligned mantissas. An alignment failure stores -50150 in the status
  // and compares the mantissas unaligned.
  static bool equals(const tTaggedExactValue& a, const tTaggedExactValue& b, nQVMDBG100::tStatus2& status);
};
static_assert(sizeof(tExactValue) == 8);

struct tTaggedExactValue {
  u32 tag = 0;
  tExactValue value;
};
static_assert(sizeof(tTaggedExactValue) == 12);

// What a candidate interval is asked to cover.
struct tCoverageRequest {
  f64 low = 0.0;
  f64 high = 0.0;
  u32 unit = 0;
};

struct tExactInterval {
  tExactValue low;
  tExactValue high;

  // Both ends of equal units with equal aligned mantissas.
  static bool equals(const tExactInterval& a, const tExactInterval& b, i32& code);
  // x lies in [low, high], each end widened by 1e-7.
  static bool contains(const tExactInterval& interval, f64 x);
  // The share of the interval's width that [requestLow, requestHigh] takes; 0.0 when the request is
  // not inside it or not of its unit. A negative request or interval width stores -50150.
  static f64 getCoverage(f64 requestLow, f64 requestHigh, i32 unit, const tExactInterval& interval, i32& code);
  // b covers the request more than a does; false when either is missing.
  static bool isCoverageLess(const tCoverageRequest& request, const tExactInterval* a, const tExactInterval* b);
  // Sort order of candidates: intervals reaching below zero first, then by rising coverage.
  static bool isOrderedBefore(const tCoverageRequest& request, const tExactInterval* a, const tExactInterval* b);
};
static_assert(sizeof(tExactInterval) == 16);
}  // namespace nQVTNR100
