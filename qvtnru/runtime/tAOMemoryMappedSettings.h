#pragma once
// Settings of the AO memory-mapped writer: the DAC written and two flags.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAOMemoryMappedSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAOMemoryMappedSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kDirect, eCloneClass::kRegistration)

  u32 dacNumber = 0;
  u32 value2 = 0;
  u32 value3 = 0;
  nQVMRL100::tGeneralIdentifier identifier;
};
}  // namespace nQVTNR100
