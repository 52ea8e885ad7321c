#include "framework/streams/tOutputDMADataTransferExpert.h"

#include "framework/streams/tDMAExpertFactory.h"

namespace nQVLMSDX100 {
tOutputDMADataTransferExpert::~tOutputDMADataTransferExpert() {
  if (!manager_) return;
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
  if (status.isNotFatal()) ++releases_;
}

void tOutputDMADataTransferExpert::record(u32 step, u64 value, nQVMDBG100::tStatus2& status, f64 rate) {
  if (status.isFatal()) return;
  if (!steps_.push_back(tStep{step, value, rate})) status.setCode(nQVPAL100::kStatusMemoryFull);
}

void tOutputDMADataTransferExpert::apply(nQVMDBG100::tStatus2& status) {
  record(kStepApply, 0, status);
  if (status.isFatal() || ids_[0] != nQVMRL100::kNoPrimitiveID) return;
  if (!manager_) {
    status.setCode(kStatusNoManager);
    return;
  }
  for (u32& id : ids_) {
    id = manager_->allocatePrimitiveID(status);
    if (status.isFatal()) return;
  }
  terminal_.setStreamFlavor(&flavor_);
  terminal_.setEnvironment(nQVMRL100::tEnvironmentID(1, 0, status));
  terminal_.setPrimitiveID(ids_[0]);
}

u32 tOutputDMADataTransferExpert::query(u32 index, nQVMDBG100::tStatus2& status) const {
  return status.isFatal() ? nQVMRL100::kNoPrimitiveID : ids_[index];
}

void tOutputDMADataTransferExpert::collect(nQVMEL200::tControlOperationCollector& collector, u32 code,
                                           nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || ids_[0] == nQVMRL100::kNoPrimitiveID) return;
  const bool forward = code == 1 || code == 2;
  for (u32 i = 0; i < 4 && status.isNotFatal(); ++i) {
    const u32 id = ids_[forward ? 3 - i : i];
    collector.add(nQVMRL100::tControlOperation{id, code}, status);
  }
}

void tOutputDMADataTransferExpert::getTerminals(nQVMSEL200::tTerminalCollector& terminals, u32& provided,
                                                nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  provided = 1;
  terminal_.setRawDataWidth(aggregateBytes_);
  const nQVMSEL200::tTerminal* terminal = &terminal_;
  terminals.add(terminal, status);
}

iOutputDMADataTransferExpert* tDMAExpertFactory::createOutputExpert(nQVMDBG100::tStatus2& status, u32) {
  if (status.isFatal()) return nullptr;
  return new tOutputDMADataTransferExpert();  // null when it cannot be allocated
}
}  // namespace nQVLMSDX100
