#pragma once
// An expert that hands the output stream the head of its channel's output expressions.
#include "framework/orb/tClass.h"
#include "framework/streams/iOutputExpression.h"

namespace nQVMSEL200 {
class QV_FRAMEWORK_API iOutputProviderExpert : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMSEL200::iOutputProviderExpert)
  static const nQVORB100::tClass& staticGetClass();
  ~iOutputProviderExpert() override = default;
  // The head of the channel's expressions; `count` := the number of expressions handed over.
  virtual iOutputExpression* getOutputExpression(u32& count) = 0;
};
}  // namespace nQVMSEL200
