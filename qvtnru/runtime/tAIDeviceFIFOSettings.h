#pragma once
// Settings of the AI device FIFO: seven values, then the identifier.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAIDeviceFIFOSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAIDeviceFIFOSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kScoped, eCloneClass::kRegistration)

  i32 value1 = 0;
  i32 value2 = 0;
  nQVMRL100::tGeneralIdentifier identifier;
  u32 value3 = 1;
  u32 value4 = 0;
  u32 value5 = 0;
  u32 value6 = 0;
  u32 value7 = 0xFFFFFFFF;
};
}  // namespace nQVTNR100
