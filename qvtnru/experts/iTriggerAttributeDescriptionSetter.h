#pragma once
// How a trigger writes the report items of its attributes into a status description: the trigger
// experts for their own errors, the analog-trigger circuit to name the triggers of a conflicting
// claim. Each operation reads its attribute on a scratch status of its own (errors there are
// dropped); the description's member status collects the failures of adding items. Every
// operation adds nothing unless a class fills it.
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
using tTriggerDescription = nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription;

class iTriggerAttributeDescriptionSetter {
 public:
  iTriggerAttributeDescriptionSetter(const iTriggerAttributeDescriptionSetter&) = delete;
  iTriggerAttributeDescriptionSetter& operator=(const iTriggerAttributeDescriptionSetter&) = delete;

  virtual void setTypeDescription(tTriggerDescription&) {}
  virtual void setSourceDescription(tTriggerDescription&) {}
  // The edge, level, slope or active level of the active mode.
  virtual void setSlopeDescription(tTriggerDescription&) {}
  virtual void setLevelDescription(tTriggerDescription&) {}
  virtual void setHysteresisDescription(tTriggerDescription&) {}
  virtual void setWindowConditionDescription(tTriggerDescription&) {}
  virtual void setWindowTopDescription(tTriggerDescription&) {}
  virtual void setWindowBottomDescription(tTriggerDescription&) {}
  // Filled by no class; the circuit's input-range claim names it.
  virtual void setSpareDescription(tTriggerDescription&) {}
  virtual void setCouplingDescription(tTriggerDescription&) {}

 protected:
  iTriggerAttributeDescriptionSetter() = default;
  ~iTriggerAttributeDescriptionSetter() = default;
};
}  // namespace nQVTNX100
