#pragma once
// Who watches the records that reach kernel-environment primitives of this process's runtimes: the
// stand-in of a kernel-side service learns from them what a kernel driver would. Observers are told
// of each record a runtime adds or modifies for a primitive of environment kind 2, after its
// supervisor took it, on the thread that applied the change.
#include "framework/mrl/tPrimitiveSettings.h"

namespace nQVMRL110 {
class QV_FRAMEWORK_API iKernelRecordObserver {
 public:
  virtual ~iKernelRecordObserver() = default;
  virtual void recordDelivered(const nQVMRL100::iPrimitiveSettings& settings) = 0;
};

// An observer is entered once; removing one not entered does nothing. False when it cannot be kept.
QV_FRAMEWORK_API bool addKernelRecordObserver(iKernelRecordObserver& observer);
QV_FRAMEWORK_API void removeKernelRecordObserver(iKernelRecordObserver& observer);
QV_FRAMEWORK_API void notifyKernelRecord(const nQVMRL100::iPrimitiveSettings& settings);
}  // namespace nQVMRL110
