#pragma once
// Applies a new attribute value to running hardware at once.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"

namespace nQVMEL200 {
class tAttributeBase;

inline constexpr u32 kChangeApplied = 0;
inline constexpr u32 kChangeNotApplied = 1;

class QV_FRAMEWORK_API iAttributeCommittalStrategy : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMEL200::iAttributeCommittalStrategy)
  ~iAttributeCommittalStrategy() override = default;
  // kChangeApplied (0) when the change was applied, kChangeNotApplied (1) when it was not. The
  // attribute takes back its old values on 1 and on an error.
  virtual u32 commit(tAttributeBase& attribute, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMEL200
