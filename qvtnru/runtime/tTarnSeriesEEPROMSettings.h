#pragma once
// Settings of the EEPROM primitive: the access mode. Clones through its class looked up by name.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tTarnSeriesEEPROMSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tTarnSeriesEEPROMSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kScoped, eCloneClass::kByName)

  i32 mode = 0;  // 14693 ordinary access, 14694 external-calibration access; set by the EEPROM manager
  nQVMRL100::tGeneralIdentifier identifier;
};
}  // namespace nQVTNR100
