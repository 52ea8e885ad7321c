/*
 * Two jobs share this class. While triggers are verified, claimAnalogSource and checkDigitalSource
 * record in terminalUse_ and terminalUser_ who holds PFI0, and a claim of the other kind ends in
 * raiseSharedUse. The claims last until resetClaims, so that call has to come between two passes;
 * release leaves them alone. The other job is the pair of lock-out routes: initialize prepares
 * them, commit sets them, the add methods pass their operations to a collector and release takes
 * them back.
 */
#include "qvtnru/experts/tZRKAnalogTriggerSubExpert.h"

#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

// Members go in reverse order: the output lock-out route's strategy first.
tZRKAnalogTriggerSubExpert::~tZRKAnalogTriggerSubExpert() = default;

void tZRKAnalogTriggerSubExpert::initialize(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                                            const nQVORB100::tGUID* device,
                                            const iRouteSpecifierStrategyParamBlock* paramBlock, tStatus2& status) {
  if (status.isFatal()) return;
  iChipAnalogTriggerSubExpert::initialize(owner, utilities, device, paramBlock, status);
  inputLockOut_.initialize(owner, utilities, device, paramBlock, status);
  outputLockOut_.initialize(owner, utilities, device, paramBlock, status);
}

// Both callers return right after this, so the recorded claim stays with the earlier user. Either
// trigger may be null and then adds nothing to the description.
void tZRKAnalogTriggerSubExpert::raiseSharedUse(iTriggerAttributeDescriptionSetter* trigger, tStatus2& status) {
  tTriggerDescription description;
  if (terminalUser_) {
    terminalUser_->setTypeDescription(description);
    terminalUser_->setSourceDescription(description);
  }
  if (trigger) {
    trigger->setTypeDescription(description);
    trigger->setSourceDescription(description);
  }
  QVTNR_RAISE_DESC(status, kStatusSharedTriggerTerminal, &description);
}

void tZRKAnalogTriggerSubExpert::claimAnalogSource(const tName&, iTriggerAttributeDescriptionSetter* trigger,
                                                   tStatus2& status) {
  if (status.isFatal()) return;
  // A second analog claim is no conflict: it passes this test and replaces the recorded user.
  if (terminalUse_ == kTerminalDigital) return raiseSharedUse(trigger, status);
  terminalUse_ = kTerminalAnalog;
  terminalUser_ = trigger;
}

void tZRKAnalogTriggerSubExpert::checkDigitalSource(const tName& terminal, iTriggerAttributeDescriptionSetter* trigger,
                                                    tStatus2& status) {
  if (status.isFatal()) return;
  if (!utilities_) return QVTNR_RAISE(status, kStatusMissingChipObject);
  const tName* pfi0 = terminalName(eTerminalName::kPFI0, status);
  if (!pfi0) return;
  // A terminal other than PFI0, or a comparison that fails, leaves the claim as it was. For PFI0
  // itself, free becomes digital, digital stays digital with the new user, and analog raises the
  // conflict.
  if (!utilities_->isSameTerminal(terminal, *pfi0, device_, status) || status.isFatal()) return;
  if (terminalUse_ == kTerminalAnalog) return raiseSharedUse(trigger, status);
  terminalUse_ = kTerminalDigital;
  terminalUser_ = trigger;
}

u32 tZRKAnalogTriggerSubExpert::getTerminalSourceCode(tStatus2&) { return 0; }

void tZRKAnalogTriggerSubExpert::commit(tStatus2& status) {
  if (status.isFatal()) return;
  const tName* inputLockOut = terminalName(eTerminalName::kPFI0InputLockOut, status);
  const tName* comparisonEvent = terminalName(eTerminalName::kAnalogComparisonEvent, status);
  const tName* outputLockOut = terminalName(eTerminalName::kPFI0OutputLockOut, status);
  const tName* safeStart = terminalName(eTerminalName::kAISafeStartTrigger, status);
  // All four names are looked up before the first route is touched, so a failed lookup leaves both
  // routes as they were.
  if (status.isFatal()) return;
  inputLockOut_.routeToDestination(*inputLockOut, *comparisonEvent, kSignalUnchanged, status);
  outputLockOut_.routeToDestination(*outputLockOut, *safeStart, kSignalUnchanged, status);
}

void tZRKAnalogTriggerSubExpert::release(tStatus2& status) {
  if (status.isFatal()) return;
  if (inputLockOut_.getStrategy()) inputLockOut_.releaseRoute(status);
  // An error from the first release leaves the output lock-out route unreleased.
  if (status.isNotFatal() && outputLockOut_.getStrategy()) outputLockOut_.releaseRoute(status);
}

void tZRKAnalogTriggerSubExpert::resetClaims(tStatus2& status) {
  // Under a fatal status the old claims survive and still count in the next check.
  if (status.isFatal()) return;
  terminalUse_ = kTerminalFree;
  terminalUser_ = nullptr;
}

void tZRKAnalogTriggerSubExpert::addCommitControlOperations(tCollector& collector, tStatus2& status) {
  if (status.isFatal()) return;
  inputLockOut_.addCommitControlOperations(collector, status);
  outputLockOut_.addCommitControlOperations(collector, status);
}

// The same order as on the commit side.
void tZRKAnalogTriggerSubExpert::addUncommitControlOperations(tCollector& collector, tStatus2& status) {
  if (status.isFatal()) return;
  inputLockOut_.addUncommitControlOperations(collector, status);
  outputLockOut_.addUncommitControlOperations(collector, status);
}
}  // namespace nQVTNX100
