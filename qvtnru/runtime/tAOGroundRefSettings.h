#pragma once
// Settings of the AO ground reference: one value, identifier first.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAOGroundRefSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAOGroundRefSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kScoped, eCloneClass::kRegistration)

  nQVMRL100::tGeneralIdentifier identifier;
  i32 groundReference = 0;
};
}  // namespace nQVTNR100
