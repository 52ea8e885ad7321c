#pragma once
// The parameter block that selects tMRURouteSpecifierStrategy; it holds nothing else.
#include "framework/orb/tClass.h"
#include "qvtnru/experts/iRoutePlanStrategyParamBlock.h"

namespace nQVTNX100 {
class tMRURouteSpecifierStrategyParamBlock : public virtual iRouteSpecifierStrategyParamBlock {
 public:
  QV_CLASS(nQVTNX100::tMRURouteSpecifierStrategyParamBlock)
  tMRURouteSpecifierStrategyParamBlock() = default;
  ~tMRURouteSpecifierStrategyParamBlock() override = default;
};
}  // namespace nQVTNX100
