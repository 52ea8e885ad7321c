/*
 * Checks the class of a parameter block and creates the matching route strategy, which the caller
 * then has to initialize with its owner.
 */
#include "qvtnru/experts/routeStrategyFactory.h"

#include "qvtnru/experts/tMRURoutePlanStrategy.h"
#include "qvtnru/experts/tMRURoutePlanStrategyParamBlock.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
iRouteSpecifierStrategy* createRouteSpecifierStrategy(const iRouteSpecifierStrategyParamBlock* block,
                                                      nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  // The cast also yields null for a null block, so both cases share this error.
  if (!nQVORB100::castTo<tMRURouteSpecifierStrategyParamBlock>(block)) {
    nQVMDBG100::tStatus2 own;
    QVTNR_RAISE(own, nQVORB100::kStatusWrongClass);
    status.merge(own);
    return nullptr;
  }
  auto* strategy = new tMRURouteSpecifierStrategy();
  if (!strategy) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  return strategy;
}
}  // namespace nQVTNX100
