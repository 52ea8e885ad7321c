#pragma once
// One stage of a channel's chain of unit conversions.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tClass.h"

namespace nQVMEL200 {
class QV_FRAMEWORK_API iChannelExpertScaler : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMEL200::iChannelExpertScaler)
  static const nQVORB100::tClass& staticGetClass();
  ~iChannelExpertScaler() override = default;

  // `value` converted along the chain in `direction`; what valueRole, coerce and out mean is the
  // stages' matter.
  virtual f64 scale(f64 value, u32 valueRole, u32 direction, u32 coerce, u32* out, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMEL200
