/*
 * Turns a change of attribute 304 into a control operation for the running task. A commit first
 * makes sure that the settings manager can take controls, then reads the wanted value, refuses it
 * if the ground reference is not allowed, and otherwise sends the on or off code and remembers
 * what it sent.
 */
#include "qvtnru/ao/tGroundDACReferenceCommittalStrategy.h"

#include "framework/mel/tAttribute.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
namespace {
constexpr const char* kSource = "source/qvmfxx/ao/tGroundDACReferenceCommittalStrategy";
constexpr i32 kLineNoControls = 85;
constexpr i32 kLineNotAllowed = 115;
constexpr i32 kStatusNoControls = -200971;
constexpr i32 kStatusGroundReferenceNotAllowed = -200669;
constexpr u32 kAttributeGroundReferenceAllowed = 6192;
}  // namespace

u32 tGroundDACReferenceCommittalStrategy::commit(nQVMEL200::tAttributeBase& attribute, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  // A failure of getControlState itself is kept; the no-controls error is raised only when the
  // status is still good.
  if (!settingsManager || settingsManager->getControlState(status) == 0) {
    if (status.isNotFatal()) nQVTNR100::raiseAtLine(status, kStatusNoControls, kSource, kLineNoControls);
    return 0;
  }
  if (attribute.getID() != kAttributeGroundReference) return 0;
  auto* reference = nQVORB100::castTo<nQVMEL200::tAttribute<u32>>(&attribute);
  if (!reference) return 0;
  newValue = reference->get(status);

  if (allowed == 0 && newValue != 0) {
    nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
    description.addPropertyEnumValue(kAttributeGroundReference, 1);
    description.addPropertyEnumValue(kAttributeGroundReferenceAllowed, 0);
    nQVTNR100::raiseAtLine(status, kStatusGroundReferenceNotAllowed, kSource, kLineNotAllowed, &description);
    return 0;
  }
  // pending starts at 1, so the first allowed commit sends even a 0 that equals the initial
  // lastValue.
  if (allowed != 0 && (newValue != lastValue || pending != 0)) {
    if (status.isNotFatal()) control = {primitiveID, newValue != 0 ? onCode : offCode};
    settingsManager->sendControl(control, nullptr, nullptr, status);
    lastValue = newValue;
    pending = 0;
  }
  return status.isFatal() ? 1 : 0;
}
}  // namespace nQVTNX100
