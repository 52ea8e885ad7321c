#pragma once
// Status codes the expert bases raise.
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
inline constexpr i32 kStatusMissingObject = -50004;
inline constexpr i32 kStatusUnsupportedCase = -50150;
inline constexpr i32 kStatusCatalogueCodeUnknown = -223744;
inline constexpr i32 kStatusValueOutOfRange = -200077;
inline constexpr i32 kStatusScaledBoundsCoincide = -200357;
inline constexpr i32 kStatusScaledRangeAbove = -200535;
inline constexpr i32 kStatusScaledRangeRejected = -200536;
inline constexpr i32 kStatusScaledRangeExplained = -200537;

// A part that an operation needs is not there (its creation failed): -50004.
inline bool isMissing(const void* part, nQVMDBG100::tStatus2& status) {
  if (part) return false;
  QVTNR_RAISE(status, kStatusMissingObject);
  return true;
}
}  // namespace nQVTNX100
