#pragma once
// The object an attribute belongs to: asked before a user-desired value changes.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"

namespace nQVMEL200 {
class tAttributeBase;

class QV_FRAMEWORK_API iAttributeOwner : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMEL200::iAttributeOwner)
  ~iAttributeOwner() override = default;
  // True while `attribute` may not change (a running task); a change then needs a committal strategy.
  virtual bool areValuesFrozen(const tAttributeBase& attribute, nQVMDBG100::tStatus2& status) = 0;
  // True when a change that a committal strategy would apply to a running task is refused; a frozen
  // owner still lets committal strategies apply changes.
  virtual bool refusesChange(const tAttributeBase&, nQVMDBG100::tStatus2&) { return false; }
  // Non-zero while a change can be committed to running primitives at once.
  virtual u32 getControlState(nQVMDBG100::tStatus2&) { return 1; }
};
}  // namespace nQVMEL200
