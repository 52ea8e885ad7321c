/*
 * Forwards an attribute's questions to its owner and its value traffic to its strategies, with
 * fixed answers when that pointer is null or the status is already fatal.
 */
#include "framework/mel/tAttributeBase.h"

namespace nQVMEL200 {
std::atomic<u64> tAttributeGeneration::count_{0};

bool tAttributeBase::areValuesFrozen(nQVMDBG100::tStatus2& status) const {
  if (!owner_ || status.isFatal()) return false;
  return owner_->areValuesFrozen(*this, status);
}

u32 tAttributeBase::getControlState(nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return 0;
  // The 1 for an ownerless attribute lets commitUserValue go on to the committal strategy, which
  // it bypasses on 0.
  return owner_ ? owner_->getControlState(status) : 1;
}

void tAttributeBase::_invokeRetrievalStrategy(nQVMDBG100::tStatus2& status) {
  if (retrieval_ && status.isNotFatal()) retrieval_->retrieve(*this, status);
}

u32 tAttributeBase::_invokeCommittalStrategy(nQVMDBG100::tStatus2& status) {
  if (!committal_ || status.isFatal()) return 0;
  return committal_->commit(*this, status);
}

void tAttributeBase::setStatusAndDescription(i32 code, nQVMDBG100::tStatus2& status) const {
  // description: 43 attribute ID (property-ID reportable of id_)
  QV_MEL_RAISE(status, code);
}
}  // namespace nQVMEL200
