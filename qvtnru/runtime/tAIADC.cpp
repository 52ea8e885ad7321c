/*
 * Tracks the ADC's state in memory and reaches its error acknowledge and flag bits through the
 * helper's registers.
 */
#include "qvtnru/runtime/tAIADC.h"

namespace nQVTNP100 {
using nQVZRK200::tMemMappedZRK;

tAIADC::tAIADC(const nQVTNR100::tBoardADCDescriptor* record, nQVZRK200::tZRKHelper* helper,
               nQVMDBG100::tStatus2& status)
    : tBaseAIADC(record), helper_(helper) {
  state_ = status.isNotFatal() ? kStateIdle : 0;
}

// The order of the tests matters: a running ADC passes through both and ends idle, while a
// committed one takes only the second.
tAIADC::~tAIADC() {
  if (state_ == kStateRunning) state_ = kStateCommitted;
  if (state_ == kStateCommitted) state_ = kStateIdle;
}

void tAIADC::acknowledgeError(nQVMDBG100::tStatus2& status) {
  helper_->getRegisters()->writeAIStatus(tMemMappedZRK::kAcknowledgeADCError, status);
}

bool tAIADC::readFlag5(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return false;
  return (helper_->getRegisters()->readAIStatus(status) & tMemMappedZRK::kAIStatusADCFlag) != 0;
}
}  // namespace nQVTNP100
