#pragma once
// Settings of the Caldac bag: one value. Clones through its class looked up by name.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tDacBagSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tDacBagSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kScoped, eCloneClass::kByName)

  nQVMRL100::tGeneralIdentifier identifier;
  i32 value1 = 0;
};
}  // namespace nQVTNR100
