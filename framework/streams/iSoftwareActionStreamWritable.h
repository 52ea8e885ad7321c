#pragma once
// A stream that takes software actions from its supervisor: the supervisor registers the numbered
// actions it will post, posts them, and withdraws them again.
#include "framework/dbg/tStatus2.h"
#include "framework/streams/tSoftwareAction.h"

namespace nQVMRL110 {
class QV_FRAMEWORK_API iSoftwareActionStreamWritable : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVMRL110::iSoftwareActionStreamWritable)
  ~iSoftwareActionStreamWritable() override = default;

  virtual void registerSoftwareAction(u32 action, nQVMDBG100::tStatus2& status) = 0;
  virtual void deregisterSoftwareAction(u32 action, nQVMDBG100::tStatus2& status) = 0;
  // The stream acts on the action before this returns; the action stays the caller's.
  virtual void postSoftwareAction(const tSoftwareAction& action, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMRL110
