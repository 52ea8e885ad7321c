#pragma once
// The accessory-scanning library's control-operation sequence. Each of the eight points adds, in
// order, the operations registered for it (none until a test registers some); clear forgets how
// often each point was asked. Every operation does nothing under an incoming error.
#include "framework/pal/tVector.h"
#include "framework/scanning/iAccessoryControlOperationSequence.h"

namespace nQVSCI100 {
class QV_FRAMEWORK_API tAccessoryControlOperationSequence : public virtual iAccessoryControlOperationSequence {
 public:
  QV_INTERFACE(nQVSCI100::tAccessoryControlOperationSequence)
  enum ePoint : u32 {
    kTriggerRoutingCommit = 0,
    kScanningCommit,
    kPreScanningStart,
    kScanningStart,
    kScanningStop,
    kPostScanningStop,
    kScanningUncommit,
    kTriggerRoutingUncommit,
    kPointCount
  };

  explicit tAccessoryControlOperationSequence(nQVMDBG100::tStatus2& status);
  ~tAccessoryControlOperationSequence() override = default;

  void clear(nQVMDBG100::tStatus2& status) override;
  void addTriggerRoutingCommitOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;
  void addScanningCommitOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;
  void addPreScanningStartOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;
  void addScanningStartOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;
  void addScanningStopOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;
  void addPostScanningStopOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;
  void addScanningUncommitOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;
  void addTriggerRoutingUncommitOperations(tControlOperationCollector& collector,
                                           nQVMDBG100::tStatus2& status) override;

  // Tests: an operation the point adds from now on; false when it cannot be kept.
  bool registerOperation(ePoint point, const nQVMRL100::tControlOperation& operation);
  // How often the point was asked since construction or the last clear, and how often clear ran.
  u32 getRequests(ePoint point) const { return point < kPointCount ? requests_[point] : 0; }
  u32 getClears() const { return clears_; }

 private:
  void addAt(ePoint point, tControlOperationCollector& collector, nQVMDBG100::tStatus2& status);

  nQVPAL100::tVector<nQVMRL100::tControlOperation> operations_[kPointCount];
  u32 requests_[kPointCount] = {};
  u32 clears_ = 0;
};
}  // namespace nQVSCI100
