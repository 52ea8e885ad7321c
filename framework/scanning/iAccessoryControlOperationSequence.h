/*
 * Declares the interface through which accessories append their own control operations to lists
 * that the caller collects. The eight add methods form mirrored pairs: the first four serve commit
 * and start, and the last four undo them in reverse order through stop and uncommit.
 */
#pragma once
// The control operations of a task's accessories, added to the framework's collector at eight
// points of the device expert's control-operation lists.
#include "framework/mel/iItemAdder.h"
#include "framework/mrl/tControlOperation.h"

namespace nQVSCI100 {
using tControlOperationCollector = nQVMEL200::iItemAdder<nQVMRL100::tControlOperation>;

// The base is virtual, so a class that implements several such interfaces still holds a single
// tObject.
class QV_FRAMEWORK_API iAccessoryControlOperationSequence : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVSCI100::iAccessoryControlOperationSequence)
  static const nQVORB100::tClass& staticGetClass();
  ~iAccessoryControlOperationSequence() override = default;

  // Forgets what the last commit gathered.
  virtual void clear(nQVMDBG100::tStatus2& status) = 0;
  // As in the other add methods, the operations go into the caller's collector and errors come
  // back only through the status.
  virtual void addTriggerRoutingCommitOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) = 0;
  virtual void addScanningCommitOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) = 0;
  virtual void addPreScanningStartOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) = 0;
  virtual void addScanningStartOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) = 0;
  // From here on the methods are the counterparts of those above, with scanning stopped before
  // trigger routing is uncommitted.
  virtual void addScanningStopOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) = 0;
  virtual void addPostScanningStopOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) = 0;
  virtual void addScanningUncommitOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) = 0;
  virtual void addTriggerRoutingUncommitOperations(tControlOperationCollector& collector,
                                                   nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVSCI100
