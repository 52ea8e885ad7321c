#pragma once
// Status codes of the AI experts, beside those of the expert bases.
#include "qvtnru/experts/expertStatus.h"

namespace nQVTNX100 {
inline constexpr i32 kStatusIndexOutOfRange = -50003;
inline constexpr i32 kStatusPhysicalChannelUnknown = -200170;
inline constexpr i32 kStatusMinimumNotBelowMaximum = -200082;
inline constexpr i32 kStatusFilterSettingsDiffer = -200106;
inline constexpr i32 kStatusExcitationsDiffer = -200257;
inline constexpr i32 kStatusRunningChangeNotAllowed = -200452;
inline constexpr i32 kStatusChangeRefused = -200557;
inline constexpr i32 kStatusFrontEndInputsDiffer = -200573;
inline constexpr i32 kStatusBridgeInputConflict = -201125;
inline constexpr i32 kStatusBridgeShuntMissing = -201127;
}  // namespace nQVTNX100
