#pragma once
// A task's timing expert as the framework sees it.
#include "framework/dbg/tStatus2.h"
#include "framework/mel/iAttribute.h"
#include "framework/orb/iObjectStream.h"
#include "framework/orb/tClass.h"

namespace nQVMEL200 {
class QV_FRAMEWORK_API iTimingExpert : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMEL200::iTimingExpert)
  static const nQVORB100::tClass& staticGetClass();
  ~iTimingExpert() override = default;

  // The lookup with a further argument.
  virtual iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) = 0;
  // The expert's own sub-object implementing `c`, or null.
  virtual nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) = 0;
  virtual iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) = 0;
  // The object that drives this expert's clocks from outside the task, or null.
  virtual nQVORB100::tObject* getTimingSource(nQVMDBG100::tStatus2& status) = 0;
  // Forgets what an earlier verification worked out.
  virtual void resetState(nQVMDBG100::tStatus2& status) = 0;
  virtual void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMEL200
