#pragma once
// Settings of the Analog trigger circuit: condition, two comparator codes and the sub-expert's values.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAnalogTriggerSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAnalogTriggerSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kDirect, eCloneClass::kRegistration)

  i32 value1 = 0;
  i32 conditionCode = 0;  // -1 none
  u16 firstCode = 0;
  u16 secondCode = 0;
  u32 value6 = 0;
  i32 value5 = 0;
  nQVMRL100::tGeneralIdentifier identifier;
  u32 value7 = 0xFFFFFFFF;
};
}  // namespace nQVTNR100
