#pragma once
// Applies a new attribute value to running hardware at once.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"

namespace nQVMEL200 {
class tAttributeBase;

class QV_FRAMEWORK_API iAttributeCommittalStrategy : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMEL200::iAttributeCommittalStrategy)
  ~iAttributeCommittalStrategy() override = default;
  // 0 when the change was applied, 1 when it was not. An error or 1 makes the attribute take back
  // its old values.
  virtual u32 commit(tAttributeBase& attribute, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMEL200
