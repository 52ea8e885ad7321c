#pragma once
// A collector the framework hands to experts: each item is added in turn, kept in that order.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"

namespace nQVMEL200 {
template <class T>
class QV_FRAMEWORK_API iItemAdder : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMEL200::iItemAdder<T>)
  ~iItemAdder() override = default;
  virtual void add(const T& item, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMEL200
