#pragma once
// Settings of the AO DAC: one DAC of the board.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAODACSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAODACSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kScoped, eCloneClass::kRegistration)

  u32 dacNumber = 0;
  i32 value2 = 0;
  i32 value3 = 1;
  i32 value4 = 0;
  i32 value5 = 0;
  i32 value6 = 7;
  u32 value7 = 0xFFFFFFFF;
  nQVMRL100::tGeneralIdentifier identifier;
};
}  // namespace nQVTNR100
