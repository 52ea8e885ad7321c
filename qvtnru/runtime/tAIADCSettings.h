#pragma once
// Settings of the AI ADC primitive: a value list and a trailing value, identifier first.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAIADCSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAIADCSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kDirect, eCloneClass::kRegistration)

  nQVMRL100::tGeneralIdentifier identifier;
  nQVPAL100::tVector<u32> values;
  u32 trailingValue = 0xFFFFFFFF;
};
}  // namespace nQVTNR100
