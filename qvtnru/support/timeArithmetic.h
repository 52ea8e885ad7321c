#pragma once
// Arithmetic on signed 128-bit values in 64.64 fixed point, the form of the platform's absolute time
// (high: whole seconds, low: fraction).
#include "framework/pal/tSSTimeAbsolute.h"

namespace nQVTNR100 {
using tInt128 = nQVPAL100::tSSTimeAbsolute;

inline constexpr i32 kStatusValueTooLarge = -50175;

// Shifts v in place: n > 0 to the right, n < 0 to the left; an arithmetic right shift fills with the
// sign. n = -64 turns a whole count into 64.64.
void shiftInt128(tInt128& v, i32 n, bool arithmetic);
// a := a x b in 64.64, rounded half away from zero. Bits beyond 128 are dropped (no overflow check).
void multiplyFixed64x64(tInt128& a, const tInt128& b);
// v := v rounded to a whole number, ties to even. -50175 into `code` (an error already there stays)
// when the sign changed or v lies outside [lower, upper]; v keeps the rounded value either way.
void roundToWholeChecked(const tInt128& upper, const tInt128& lower, tInt128& v, i32& code);
}  // namespace nQVTNR100
