#pragma once
// The framework's enumerations of trigger attributes (attribute namespace nQVTVXA100) and the
// values the trigger experts act on.
#include "framework/mel/attributeEnumerations.h"

namespace nQVTVXA100 {
enum class tSlope : i32 {};
enum class tActiveLevel : i32 {};
enum class tWindowTriggerCondition1 : i32 {};
enum class tWindowTriggerCondition2 : i32 {};
enum class tDigitalWidthUnits : i32 {};

// Trigger types.
inline constexpr i32 kTriggerAnalogEdge = 10099;
inline constexpr i32 kTriggerAnalogLevel = 10101;
inline constexpr i32 kTriggerAnalogWindow = 10103;
inline constexpr i32 kTriggerDigitalEdge = 10150;
inline constexpr i32 kTriggerDigitalLevel = 10152;
inline constexpr i32 kTriggerNone = 10230;
// Slopes.
inline constexpr i32 kSlopeRising = 10280;
inline constexpr i32 kSlopeFalling = 10171;
// Active levels of a level condition.
inline constexpr i32 kActiveLevelAbove = 10093;
inline constexpr i32 kActiveLevelBelow = 10107;
// Window conditions: entering or leaving the window (1); inside or outside it (2).
inline constexpr i32 kWindowEntering = 10163;
inline constexpr i32 kWindowLeaving = 10208;
inline constexpr i32 kWindowInside = 10199;
inline constexpr i32 kWindowOutside = 10251;
// Couplings.
inline constexpr i32 kCouplingAC = 10045;
inline constexpr i32 kCouplingDC = 10050;
}  // namespace nQVTVXA100
