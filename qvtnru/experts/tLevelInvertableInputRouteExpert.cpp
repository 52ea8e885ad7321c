/*
 * Gives an input route an active level and makes up for the native inversion of its input. Each of
 * the three routing methods turns the modifier word once through nativeModifier and then calls the
 * base class by name. That single turn is the rule to keep: a second one would restore the
 * original word and lose the correction.
 */
#include "qvtnru/experts/tLevelInvertableInputRouteExpert.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

tLevelInvertableInputRouteExpert::tLevelInvertableInputRouteExpert(nQVORB100::tObject* owner,
                                                                   nQVMRU220::iTerminalUtilities* utilities,
                                                                   const nQVORB100::tGUID* device,
                                                                   const iRouteSpecifierStrategyParamBlock* paramBlock,
                                                                   tStatus2& status)
    : tInputRouteExpert(owner, utilities, device, kSourceAttributeID, paramBlock, status, 0),
      level_(kLevelAttributeID) {
  // After a base failure the level gets no owner and strategy_ is left alone.
  if (status.isFatal()) return;
  setAttributeOwner(level_, owner);
  strategy_->attachAttributeToPolarity(static_cast<i32>(kLevelAttributeID), status);
}

nQVMEL200::tAttributeBase* tLevelInvertableInputRouteExpert::getAttribute(i32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (static_cast<u32>(id) == level_.getID()) return &level_;
  return tInputRouteExpert::getAttribute(id, status);
}

void tLevelInvertableInputRouteExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  level_.exportUserDesiredValue(writer, status);
  tInputRouteExpert::exportUserDesiredValues(writer, status);
}

u32 tLevelInvertableInputRouteExpert::nativeModifier(u32 modifiers) const {
  if (!nativeInversion_) return modifiers;
  // Turning twice gives back the start for the two signal words: 0 becomes 2, then 0 again.
  return modifiers == kSignalInverted ? kSignalUnchanged : kSignalInverted;
}

void tLevelInvertableInputRouteExpert::routeToDestination(const tRouteName& source, const tRouteName& destination,
                                                          u32 modifiers, tStatus2& status) {
  tInputRouteExpert::routeToDestination(source, destination, nativeModifier(modifiers), status);
}

void tLevelInvertableInputRouteExpert::configure(const tRouteName& destination, u32 modifiers, tStatus2& status) {
  // The caller's word is taken as the wanted inversion before correction, so callers must not
  // allow for the native inversion themselves.
  tInputRouteExpert::configure(destination, nativeModifier(modifiers), status);
}

void tLevelInvertableInputRouteExpert::configureWithLevel(const tRouteName& destination, tStatus2& status) {
  if (status.isFatal()) return;
  if (destination.failed()) return raiseAt(status, nQVPAL100::kStatusMemoryFull, 715);
  // A low level picks 2, which nativeModifier turns into 0; any other level picks 0 and ends as 2.
  const u32 modifiers = level_.get(status) == nQVTVXA100::kLevelLow ? kSignalInverted : kSignalUnchanged;
  // Calls the base directly because this class's own configure would apply nativeModifier again: a
  // low level would go 2, 0, 2 and arrive inverted.
  tInputRouteExpert::configure(destination, nativeModifier(modifiers), status);
}
}  // namespace nQVTNX100
