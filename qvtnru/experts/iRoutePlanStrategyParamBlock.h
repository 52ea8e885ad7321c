#pragma once
// What selects a route expert's strategy: the class of the block.
#include "framework/orb/tObject.h"

namespace nQVTNX100 {
class iRouteSpecifierStrategyParamBlock : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVTNX100::iRouteSpecifierStrategyParamBlock)
  ~iRouteSpecifierStrategyParamBlock() override = default;
};
}  // namespace nQVTNX100
