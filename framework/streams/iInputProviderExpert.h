#pragma once
// An expert that hands the input stream the expression of its channel's data.
#include "framework/orb/tClass.h"
#include "framework/streams/iInputExpression.h"

namespace nQVMSEL200 {
class QV_FRAMEWORK_API iInputProviderExpert : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMSEL200::iInputProviderExpert)
  static const nQVORB100::tClass& staticGetClass();
  ~iInputProviderExpert() override = default;
  // The channel's current expression (null when there is none); *changed := 1 when it changed
  // since the last call.
  virtual iInputExpression* getInputExpression(u32* changed, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMSEL200
