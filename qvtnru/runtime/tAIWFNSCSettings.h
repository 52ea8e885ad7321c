#pragma once
// Settings of the AI wait-for-next-sample-clock primitive. Its first two values are written as I32 and read
// as U32: both 32 bits wide, small non-negative numbers.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAIWFNSCSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAIWFNSCSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kScoped, eCloneClass::kRegistration)

  nQVMRL100::tGeneralIdentifier identifier;
  i32 value1 = 0;
  i32 waitCode = 1;  // 0..3
  u32 value3 = 100;
  u32 value4 = 1;
  u32 value5 = 0;
};
}  // namespace nQVTNR100
