#pragma once
// One stage of the expression that turns a channel's raw scan data into its values.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"

namespace nQVMSEL200 {
class QV_FRAMEWORK_API iInputExpression : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMSEL200::iInputExpression)
  ~iInputExpression() override = default;
};
}  // namespace nQVMSEL200
