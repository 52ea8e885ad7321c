#pragma once
// The lookups every device expert answers: its sub-objects by class and its attributes by ID.
#include "framework/dbg/tStatus2.h"
#include "framework/mel/iAttribute.h"
#include "framework/orb/tClass.h"

namespace nQVMEL200 {
class QV_FRAMEWORK_API iDeviceExpertAccessor : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMEL200::iDeviceExpertAccessor)
  static const nQVORB100::tClass& staticGetClass();
  ~iDeviceExpertAccessor() override = default;

  // The `tObject` part of the object that answers `c`, or null.
  virtual nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) = 0;
  // The lookup with a further argument.
  virtual iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) = 0;
  virtual iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMEL200
