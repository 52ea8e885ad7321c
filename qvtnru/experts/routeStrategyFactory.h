#pragma once
// The one factory of route-specifier strategies: the parameter block's class selects the strategy.
#include "qvtnru/experts/iRoutePlanStrategy.h"
#include "qvtnru/experts/iRoutePlanStrategyParamBlock.h"

namespace nQVTNX100 {
// A new strategy, owned by the caller; null under an incoming error (the status then unchanged),
// with -89000 for a null block or one of another class, with -50352 when it cannot be allocated.
iRouteSpecifierStrategy* createRouteSpecifierStrategy(const iRouteSpecifierStrategyParamBlock* block,
                                                      nQVMDBG100::tStatus2& status);
}  // namespace nQVTNX100
