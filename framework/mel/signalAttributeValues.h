#pragma once
// Enumeration values of the attribute layer (attribute namespace nQVTVXA100) that say how a digital
// signal is taken: its active edge, its active level and the polarity of an exported signal.
#include "framework/pal/tTypes.h"

namespace nQVTVXA100 {
enum tEdge : i32 {
  kEdgeFalling = 10171,
  kEdgeRising = 10280,
};
enum tLevel : i32 {
  kLevelHigh = 10192,
  kLevelLow = 10214,
};
enum tPolarity : i32 {
  kPolarityActiveHigh = 10095,
  kPolarityActiveLow = 10096,
};
}  // namespace nQVTVXA100
