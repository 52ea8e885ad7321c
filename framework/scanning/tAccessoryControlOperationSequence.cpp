/*
 * Keeps a list of control operations for each point of a scan and copies a list into the caller's
 * collector when that point is asked. The add methods differ only in the index they pass to addAt,
 * which does the counting and the adding. registerOperation fills the lists and nothing here
 * empties them, so operations registered once are added again at each later request.
 */
#include "framework/scanning/tAccessoryControlOperationSequence.h"

namespace nQVSCI100 {
tAccessoryControlOperationSequence::tAccessoryControlOperationSequence(nQVMDBG100::tStatus2&) {}

void tAccessoryControlOperationSequence::clear(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // Only the counts go back to 0; operations_ keeps its entries, so a cleared sequence still adds
  // what was registered before.
  for (u32& n : requests_) n = 0;
  ++clears_;
}

void tAccessoryControlOperationSequence::addAt(ePoint point, tControlOperationCollector& collector,
                                               nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // Counted before the loop, so a point with an empty list counts too, as does a request that
  // fails part way. point is not checked here: the callers pass constants below kPointCount.
  ++requests_[point];
  for (const nQVMRL100::tControlOperation& operation : operations_[point]) {
    // add reports through the same status, so it is tested again before each operation. With three
    // registered and a fatal error from the second add, the third is not offered, and nothing here
    // takes the first back.
    if (status.isFatal()) return;
    collector.add(operation, status);
  }
}

bool tAccessoryControlOperationSequence::registerOperation(ePoint point, const nQVMRL100::tControlOperation& operation) {
  // The range test must come first, since it guards the index: kPointCount is 8, so point 8
  // answers false without touching operations_.
  return point < kPointCount && operations_[point].push_back(operation);
}

void tAccessoryControlOperationSequence::addTriggerRoutingCommitOperations(tControlOperationCollector& collector,
                                                                           nQVMDBG100::tStatus2& status) {
  addAt(kTriggerRoutingCommit, collector, status);
}
void tAccessoryControlOperationSequence::addScanningCommitOperations(tControlOperationCollector& collector,
                                                                     nQVMDBG100::tStatus2& status) {
  addAt(kScanningCommit, collector, status);
}
void tAccessoryControlOperationSequence::addPreScanningStartOperations(tControlOperationCollector& collector,
                                                                       nQVMDBG100::tStatus2& status) {
  addAt(kPreScanningStart, collector, status);
}
void tAccessoryControlOperationSequence::addScanningStartOperations(tControlOperationCollector& collector,
                                                                    nQVMDBG100::tStatus2& status) {
  addAt(kScanningStart, collector, status);
}
void tAccessoryControlOperationSequence::addScanningStopOperations(tControlOperationCollector& collector,
                                                                   nQVMDBG100::tStatus2& status) {
  addAt(kScanningStop, collector, status);
}
void tAccessoryControlOperationSequence::addPostScanningStopOperations(tControlOperationCollector& collector,
                                                                       nQVMDBG100::tStatus2& status) {
  addAt(kPostScanningStop, collector, status);
}
// Nothing is derived from what kScanningCommit added; an operation that undoes a commit has to be
// registered for this point itself.
void tAccessoryControlOperationSequence::addScanningUncommitOperations(tControlOperationCollector& collector,
                                                                       nQVMDBG100::tStatus2& status) {
  addAt(kScanningUncommit, collector, status);
}
void tAccessoryControlOperationSequence::addTriggerRoutingUncommitOperations(tControlOperationCollector& collector,
                                                                             nQVMDBG100::tStatus2& status) {
  addAt(kTriggerRoutingUncommit, collector, status);
}
}  // namespace nQVSCI100
