#pragma once
// One stage of an output channel's expressions, from the user's value towards the board's code.
#include "framework/orb/tObject.h"

namespace nQVMSEL200 {
class QV_FRAMEWORK_API iOutputExpression : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMSEL200::iOutputExpression)
  ~iOutputExpression() override = default;
};
}  // namespace nQVMSEL200
