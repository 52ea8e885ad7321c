#pragma once
// Brings an attribute's current value up to date before it is read.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"

namespace nQVMEL200 {
class tAttributeBase;

class QV_FRAMEWORK_API iAttributeRetrievalStrategy : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMEL200::iAttributeRetrievalStrategy)
  ~iAttributeRetrievalStrategy() override = default;
  virtual void retrieve(tAttributeBase& attribute, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMEL200
