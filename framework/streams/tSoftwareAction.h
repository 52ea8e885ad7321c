#pragma once
// Software actions: events that a stream supervisor posts to its stream in place of a hardware
// interrupt.
#include "framework/orb/tObject.h"

namespace nQVMRL110 {
class QV_FRAMEWORK_API tSoftwareAction : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVMRL110::tSoftwareAction)
  ~tSoftwareAction() override = default;
};

// The supervisor's output is complete: the stream's is-done event fires.
class QV_FRAMEWORK_API tSoftwareActionForIsDoneEvent : public tSoftwareAction {
 public:
  QV_INTERFACE(nQVMRL110::tSoftwareActionForIsDoneEvent)
};
}  // namespace nQVMRL110
