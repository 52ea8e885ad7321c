#pragma once
// The interval [0, 0] (both ends exact 0, exponent 0, unit word 1): no range found.
#include "qvtnru/support/tExactValue.h"

namespace nQVTNR100 {
inline constexpr tExactInterval kZeroInterval{{0, 0, 1}, {0, 0, 1}};
}
