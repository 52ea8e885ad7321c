#pragma once
// A supervisor's view of where it stands in the framework's lifecycle.
#include "framework/dbg/tStatus2.h"

namespace nQVMRTB100 {
class iStateTracker {
 public:
  virtual ~iStateTracker() = default;
  virtual void onBeforeEvent(u32 event, nQVMDBG100::tStatus2& status) = 0;
  virtual void onEvent(u32 event, nQVMDBG100::tStatus2& status) = 0;
  virtual bool hasFlag0() const = 0;
  virtual bool hasFlag1() const = 0;
  virtual bool hasFlag2() const = 0;
  virtual bool hasFlag3() const = 0;
  virtual bool hasFlag4() const = 0;
  virtual bool hasFlag5() const = 0;
  virtual bool isEventFlagged(u32 event) const = 0;
  virtual u32 getState() const = 0;
};
}  // namespace nQVMRTB100
