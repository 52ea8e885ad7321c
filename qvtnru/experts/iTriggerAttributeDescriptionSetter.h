#pragma once
// How a trigger writes the report items of its attributes into a status description: the trigger
// experts for their own errors, the analog-trigger circuit to name the triggers of a conflicting
// claim. Each operation reads its attribute on a scratch status of its own (errors there are
// dropped); the description's member status collects the failures of adding items. An operation
// that a class does not fill adds nothing.
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
using tTriggerDescription = nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription;

class iTriggerAttributeDescriptionSetter {
 public:
  iTriggerAttributeDescriptionSetter(const iTriggerAttributeDescriptionSetter&) = delete;
  iTriggerAttributeDescriptionSetter& operator=(const iTriggerAttributeDescriptionSetter&) = delete;

  virtual void setTypeDescription(tTriggerDescription& description) = 0;
  virtual void setSourceDescription(tTriggerDescription& description) = 0;
  // The edge, level, slope or active level of the active mode.
  virtual void setSlopeDescription(tTriggerDescription& description) = 0;
  virtual void setLevelDescription(tTriggerDescription& description) = 0;
  virtual void setHysteresisDescription(tTriggerDescription& description) = 0;
  virtual void setWindowConditionDescription(tTriggerDescription& description) = 0;
  virtual void setWindowTopDescription(tTriggerDescription& description) = 0;
  virtual void setWindowBottomDescription(tTriggerDescription& description) = 0;
  // Filled by no class; the circuit's input-range claim names it.
  virtual void setSpareDescription(tTriggerDescription& description) = 0;
  virtual void setCouplingDescription(tTriggerDescription& description) = 0;

 protected:
  iTriggerAttributeDescriptionSetter() = default;
  ~iTriggerAttributeDescriptionSetter() = default;
};
}  // namespace nQVTNX100
