#pragma once
// Status codes the expert bases raise.
#include "framework/pal/tTypes.h"

namespace nQVTNX100 {
inline constexpr i32 kStatusMissingObject = -50004;
inline constexpr i32 kStatusUnsupportedCase = -50150;
inline constexpr i32 kStatusCatalogueCodeUnknown = -223744;
inline constexpr i32 kStatusValueOutOfRange = -200077;
inline constexpr i32 kStatusScaledBoundsCoincide = -200357;
inline constexpr i32 kStatusScaledRangeAbove = -200535;
inline constexpr i32 kStatusScaledRangeRejected = -200536;
inline constexpr i32 kStatusScaledRangeExplained = -200537;
}  // namespace nQVTNX100
