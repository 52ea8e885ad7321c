/*
 * Exports a signal with an inversion worked out from the user's polarity and the route's own
 * native inversion. The constructor fixes the native part, while the polarity is read again at
 * each exportWithPolarity. Lookups and exports of user values handle the polarity first, then pass
 * to the base route.
 */
#include "qvtnru/experts/tInvertableOutputRouteExpert.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

tInvertableOutputRouteExpert::tInvertableOutputRouteExpert(nQVORB100::tObject* owner,
                                                           nQVMRU220::iTerminalUtilities* utilities,
                                                           const nQVORB100::tGUID* device, u32 exportAttributeID,
                                                           u32 polarityAttributeID,
                                                           const iRouteSpecifierStrategyParamBlock* paramBlock,
                                                           tStatus2& status, u32 nativeInverted)
    : polarity_(polarityAttributeID), nativeInverted_(nativeInverted) {
  // Has to precede the strategy_ call below, which is reached only if this succeeds.
  initialize(owner, utilities, device, exportAttributeID, paramBlock, status);
  if (status.isFatal()) return;
  setAttributeOwner(polarity_, owner);
  strategy_->attachAttributeToPolarity(static_cast<i32>(polarityAttributeID), status);
}

nQVMEL200::tAttributeBase* tInvertableOutputRouteExpert::getAttribute(i32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (static_cast<u32>(id) == polarity_.getID()) return &polarity_;
  return tOutputRouteExpert::getAttribute(id, status);
}

void tInvertableOutputRouteExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  polarity_.exportUserDesiredValue(writer, status);
  tOutputRouteExpert::exportUserDesiredValues(writer, status);
}

void tInvertableOutputRouteExpert::exportWithPolarity(const tRouteName& source, tStatus2& status) {
  if (status.isFatal()) return;
  if (source.failed()) return raiseAt(status, nQVPAL100::kStatusMemoryFull, 408);
  const bool activeLow = polarity_.get(status) == nQVTVXA100::kPolarityActiveLow;
  // Inverts when exactly one side is true. Active low with nativeInverted_ 0 is true != false, so
  // the signal is inverted; with 1 it is true != true, so it passes unchanged. The test against 0
  // makes any nonzero nativeInverted_ count the same.
  const bool invert = activeLow != (nativeInverted_ != 0);
  exportToDestinations(source, invert ? kSignalInverted : kSignalUnchanged, status, nullptr);
}
}  // namespace nQVTNX100
