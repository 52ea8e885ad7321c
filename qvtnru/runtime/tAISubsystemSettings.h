#pragma once
// Settings of the AI subsystem: one value, identifier first.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAISubsystemSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAISubsystemSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kScoped, eCloneClass::kRegistration)

  nQVMRL100::tGeneralIdentifier identifier;
  u32 value2 = 1;
};
}  // namespace nQVTNR100
