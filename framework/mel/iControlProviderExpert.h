/*
 * Lets an expert contribute control operations separately for commit, start, stop and uncommit:
 * the caller passes in a collector, and the expert adds its operations to that instead of
 * returning them.
 */
#pragma once
// An expert that gives the task's runtime the controls of its primitives, phase by phase.
#include "framework/mel/iItemAdder.h"
#include "framework/mrl/tControlOperation.h"
#include "framework/orb/tClass.h"

namespace nQVMEL200 {
using tControlOperationCollector = iItemAdder<nQVMRL100::tControlOperation>;

class QV_FRAMEWORK_API iControlProviderExpert : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMEL200::iControlProviderExpert)
  static const nQVORB100::tClass& staticGetClass();
  ~iControlProviderExpert() override = default;

  // The collector keeps items in the order added, so an implementation's sequence of add calls
  // fixes the order of its operations.
  virtual void addCommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) = 0;
  virtual void addStartControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) = 0;
  virtual void addStopControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) = 0;
  virtual void addUncommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMEL200
