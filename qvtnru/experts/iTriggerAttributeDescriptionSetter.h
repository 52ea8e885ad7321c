#pragma once
// How a trigger writes the report items of its attributes into a status description: one operation
// per attribute group, in slot order. Each reads its attribute on a scratch status of its own (errors
// there are dropped); failures to add items go to the description's member status. An operation a
// trigger does not fill adds nothing.
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
using tTriggerDescription = nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription;

class iTriggerAttributeDescriptionSetter {
 public:
  virtual void setTypeDescription(tTriggerDescription&) {}
  virtual void setSourceDescription(tTriggerDescription&) {}
  virtual void setSlopeDescription(tTriggerDescription&) {}
  virtual void setLevelDescription(tTriggerDescription&) {}
  virtual void setHysteresisDescription(tTriggerDescription&) {}
  virtual void setWindowConditionDescription(tTriggerDescription&) {}
  virtual void setWindowTopDescription(tTriggerDescription&) {}
  virtual void setWindowBottomDescription(tTriggerDescription&) {}
  // Fills nothing in any trigger; the analog-trigger circuit calls it for its input-range claim.
  virtual void setSpareDescription(tTriggerDescription&) {}
  virtual void setCouplingDescription(tTriggerDescription&) {}

 protected:
  ~iTriggerAttributeDescriptionSetter() = default;
};
}  // namespace nQVTNX100
