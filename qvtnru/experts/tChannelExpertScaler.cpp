/*
 * Carries a value through a chain of conversion stages by recursion: a stage does its own step and
 * hands the value to its neighbour with the same direction, before or after that step depending on
 * the direction.
 */
#include "qvtnru/experts/tChannelExpertScaler.h"

namespace nQVTNX100 {
tChannelExpertScaler::tChannelExpertScaler(nQVMEL200::iChannelExpert* next, nQVMDBG100::tStatus2& status) {
  tChannelExpertScaler::attachNextScaler(next, status);
}

tChannelExpertScaler::~tChannelExpertScaler() {
  nextScaler_ = nullptr;
  parentLinked_ = 0;
  parentScaler_ = nullptr;
}

void tChannelExpertScaler::attachNextScaler(nQVMEL200::iChannelExpert* next, nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || !next) return;
  nQVORB100::tObject* found = next->queryInterface(nQVMEL200::iChannelExpertScaler::staticGetClass(), status);
  nextScaler_ = nQVORB100::castTo<nQVMEL200::iChannelExpertScaler>(found);
}

void tChannelExpertScaler::linkParentOnce(nQVMDBG100::tStatus2& status) {
  if (parentLinked_) return;
  attachParentScaler(status);
  parentLinked_ = 1;
}

f64 tChannelExpertScaler::scale(f64 value, u32 valueRole, u32 direction, u32 coerce, u32* out,
                                nQVMDBG100::tStatus2& status) {
  // Returning before the lookup matters: linkParentOnce sets its mark whatever attachParentScaler
  // achieves, so a call under an error could use up the only try.
  if (status.isFatal()) return value;
  linkParentOnce(status);
  // The front stage of a chain converts alone: the call ends the scale.
  if (direction == kScaleTowardFront && !parentScaler_) return scaleValue(value, valueRole, coerce, out, status);
  f64 v = value;
  // Say the back stage doubles and the front one adds 1. Called on the back stage, direction 0
  // turns 3 into 6 and the parent makes it 7; direction 3 lets the parent turn 7 into 6 first,
  // then halves it to 3.
  switch (direction) {
    case kScaleTowardFront:
      v = scaleValue(value, valueRole, coerce, out, status);
      if (parentScaler_) v = parentScaler_->scale(v, valueRole, kScaleTowardFront, coerce, out, status);
      break;
    case kUnscaleTowardBack:
      v = unscaleValue(value, valueRole, coerce, out, status);
      if (nextScaler_) v = nextScaler_->scale(v, valueRole, kUnscaleTowardBack, coerce, out, status);
      break;
    case kScaleFromBack:
      if (nextScaler_) v = nextScaler_->scale(value, valueRole, kScaleFromBack, coerce, out, status);
      v = scaleValue(v, valueRole, coerce, out, status);
      break;
    case kUnscaleFromFront:
      if (parentScaler_) v = parentScaler_->scale(value, valueRole, kUnscaleFromFront, coerce, out, status);
      v = unscaleValue(v, valueRole, coerce, out, status);
      break;
    default:
      break;
  }
  return v;
}
}  // namespace nQVTNX100
