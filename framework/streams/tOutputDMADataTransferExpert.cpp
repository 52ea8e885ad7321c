/*
 * Publishes a user-mode and a kernel-mode output stream record under allocated primitive IDs, then
 * offers control operations and a terminal that refer to them. It needs initialize for the manager
 * before apply can publish anything. The published_ flag ties the rest together: collect adds
 * nothing without it, and release withdraws the records and clears it. IDs survive a release and
 * are freed only on destruction.
 */
#include "framework/streams/tOutputDMADataTransferExpert.h"

#include "framework/streams/publishStreamRecords.h"
#include "framework/streams/tDMAExpertFactory.h"

namespace nQVLMSDX100 {
namespace {
enum ePrimitive : u32 { kUserStream, kKernelStream, kTransfer, kCoordinator };
constexpr i32 kStatusTooLarge = -50175;
}  // namespace

tOutputDMADataTransferExpert::~tOutputDMADataTransferExpert() {
  if (!manager_) return;
  // A destructor has no caller's status to report to, so failures go to a local one.
  nQVMDBG100::tStatus2 dropped;
  for (u32 id : ids_)
    if (id != nQVMRL100::kNoPrimitiveID) manager_->freePrimitiveID(id, dropped);
}

void tOutputDMADataTransferExpert::initialize(nQVORB100::tObject* owner, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  manager_ = nQVORB100::castTo<nQVMRU220::iPrimitiveSettingsManager>(owner);
  if (!manager_) status.setCode(nQVORB100::kStatusWrongClass);
}

void tOutputDMADataTransferExpert::release(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // Counted even when nothing is published.
  ++releases_;
  if (!published_) return;
  const nQVMRL100::tEnvironmentID user(kUserMode, 0, status);
  const nQVMRL100::tEnvironmentID kernel(kKernelMode, 0, status);
  manager_->removeSettings(ids_[kKernelStream], kernel, status);
  manager_->removeSettings(ids_[kUserStream], user, status);
  // The flag stays set if a removal fails, so a later release tries again.
  if (status.isNotFatal()) published_ = false;
}

void tOutputDMADataTransferExpert::record(u32 step, u64 value, nQVMDBG100::tStatus2& status, f64 rate) {
  if (status.isFatal()) return;
  if (!steps_.push_back(tStep{step, value, rate})) status.setCode(nQVPAL100::kStatusMemoryFull);
}

void tOutputDMADataTransferExpert::apply(nQVMDBG100::tStatus2& status) {
  // Recorded ahead of the checks, so an apply that fails them still appears among the steps.
  record(kStepApply, 0, status);
  if (status.isFatal()) return;
  if (!manager_) {
    status.setCode(kStatusNoManager);
    return;
  }
  // Checked here because the size is narrowed below, where 4294967296 would turn into 0.
  if (bufferSize_ > 0xFFFFFFFFu) {
    status.setCode(kStatusTooLarge);
    return;
  }
  for (u32& id : ids_) {
    // Only empty slots get an ID, so a repeated apply keeps the old ones, and those obtained
    // before a failure are reused or freed later.
    if (id == nQVMRL100::kNoPrimitiveID) id = manager_->allocatePrimitiveID(status);
    if (status.isFatal()) return;
  }
  user_.setRuntimePrimitiveID(ids_[kUserStream], status);
  kernel_.setRuntimePrimitiveID(ids_[kKernelStream], status);
  // Links the user stream to its kernel counterpart, which is why both IDs must exist before the
  // records are published.
  user_.setKernelPrimitiveID(ids_[kKernelStream], status);
  user_.setMainBufferSizeInSampleAggregates(static_cast<u32>(bufferSize_), status);
  user_.setAccessorDeployment(1, status);
  kernel_.setAccessorDeployment(1, status);
  const nQVMRL100::tEnvironmentID user(kUserMode, 0, status);
  const nQVMRL100::tEnvironmentID kernel(kKernelMode, 0, status);
  // Read while the changes are still pending, before acceptChanges runs.
  const u32 links = user_.requiresModifiedLinks();
  // Passes the old value of published_, which tells a first apply from a repeated one. The flag is
  // set and the changes accepted only after success.
  publishStreamRecords(*manager_, {{user_, user}, {kernel_, kernel}}, published_, links, status);
  if (status.isFatal()) return;
  published_ = true;
  user_.acceptChanges(status);
  kernel_.acceptChanges(status);
  terminal_.setStreamFlavor(&flavor_);
  terminal_.setEnvironment(user);
  terminal_.setPrimitiveID(ids_[kUserStream]);
}

// The index must lie within ids_; it is not checked here.
u32 tOutputDMADataTransferExpert::query(u32 index, nQVMDBG100::tStatus2& status) const {
  return status.isFatal() ? nQVMRL100::kNoPrimitiveID : ids_[index];
}

void tOutputDMADataTransferExpert::collect(nQVMEL200::tControlOperationCollector& collector, u32 code,
                                           nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || !published_) return;
  // Adds the user stream before the kernel stream, for whatever code is given, and stops at the
  // first failure.
  for (u32 p : {kUserStream, kKernelStream})
    if (status.isNotFatal()) collector.add(nQVMRL100::tControlOperation{ids_[p], code}, status);
}

void tOutputDMADataTransferExpert::getTerminals(nQVMSEL200::tTerminalCollector& terminals, u32& provided,
                                                nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  provided = 1;
  // The width is set on each call, so the terminal carries the current aggregate size.
  terminal_.setRawDataWidth(aggregateBytes_);
  // The pointer refers to a member, so the terminal it names lives only as long as this expert.
  const nQVMSEL200::tTerminal* terminal = &terminal_;
  terminals.add(terminal, status);
}

// The unnamed argument has no effect on which expert is made.
iOutputDMADataTransferExpert* tDMAExpertFactory::createOutputExpert(nQVMDBG100::tStatus2& status, u32) {
  if (status.isFatal()) return nullptr;
  return new tOutputDMADataTransferExpert();  // null when it cannot be allocated
}
}  // namespace nQVLMSDX100
