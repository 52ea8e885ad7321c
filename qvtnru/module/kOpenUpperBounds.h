#pragma once
// Continuous double ranges whose upper bound is open: start-up stores +infinity as their maximum
// before any range object is made from them (it is 0 until then).
#include "framework/mel/tRangeFlyweight.h"

namespace nQVTNR100 {
struct tOpenUpperBound {
  const char* owner;   // the initializer that uses the range; boards by catalogue row
  u32 attributeID;
  f64 defaultValue;
  nQVMEL200::tContinuousRangeFlyweight<f64>* range;
};

inline constexpr u32 kBoardOpenUpperBoundCount = 37;
inline constexpr u32 kAccessoryOpenUpperBoundCount = 10;
inline constexpr u32 kOpenUpperBoundCount = kBoardOpenUpperBoundCount + kAccessoryOpenUpperBoundCount;
extern const tOpenUpperBound kOpenUpperBounds[kOpenUpperBoundCount];

// Range of attribute 6124 in the capability initializer of catalogue row `row` (0-based).
nQVMEL200::tContinuousRangeFlyweight<f64>& boardBridgeRange(u32 row);
// Range of an accessory or module initializer by its class's short name ("tKCMSG41ARI"); null if none.
nQVMEL200::tContinuousRangeFlyweight<f64>* accessoryOpenRange(const char* owner);

void openBoardUpperBounds();
void openAccessoryUpperBound(u32 index);  // index within the accessory entries
}  // namespace nQVTNR100
