#pragma once
// One stage of the expression that turns a channel's raw scan data into its values.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"

namespace nQVMSEL200 {
class QV_FRAMEWORK_API iInputExpression : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMSEL200::iInputExpression)
  ~iInputExpression() override = default;
  // The value of this stage for one raw scan; 0.0 under an error or without input.
  virtual f64 evaluate(const u8* scan, nQVMDBG100::tStatus2& status) const = 0;
};
}  // namespace nQVMSEL200
