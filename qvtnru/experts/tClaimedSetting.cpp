/*
 * Raises the errors of setting claims: memory full for a string that failed, and a conflict whose
 * description covers both triggers.
 */
#include "qvtnru/experts/tClaimedSetting.h"

#include "framework/pal/memory.h"

namespace nQVTNX100::nClaimedSetting {
void check(const nQVTVXS100::tCaseInsensitiveBasicString& value, nQVMDBG100::tStatus2& status) {
  if (value.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
}

void raiseConflict(iTriggerAttributeDescriptionSetter* claimant, iTriggerAttributeDescriptionSetter* owner,
                   tTriggerDescriber describer, nQVMDBG100::tStatus2& status) {
  tTriggerDescription description;
  // Claimant first, then owner; a null one is left out and the conflict is still raised.
  if (claimant) (claimant->*describer)(description);
  if (owner) (owner->*describer)(description);
  QVTNR_RAISE_DESC(status, kStatusClaimConflict, &description);
}
}  // namespace nQVTNX100::nClaimedSetting
