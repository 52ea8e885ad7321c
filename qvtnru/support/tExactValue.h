#pragma once
// Exact engineering values: a decimal mantissa, a power-of-ten exponent and a unit.
#include "framework/pal/tTypes.h"

namespace nQVTNR100 {
struct tExactValue {
  i32 mantissa = 0;
  i16 exponent = 0;  // one of -15, -12, -9, -6, -3, 0, 3, 6
  i16 unit = 0;
};
static_assert(sizeof(tExactValue) == 8);

struct tExactInterval {
  tExactValue low;
  tExactValue high;
};
static_assert(sizeof(tExactInterval) == 16);
}  // namespace nQVTNR100
