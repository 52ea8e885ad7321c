#pragma once
// Settings of the AI timing controller: 50 scalars (the process ID first and a 64-bit value last),
// the identifier and a value list.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAITimingControllerSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAITimingControllerSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kScoped, eCloneClass::kRegistration)

  u64 processID = 0;  // the platform's current process ID, set by the filler
  u32 value2 = 0;
  i32 value3 = 0;
  u32 value4 = 0;
  u32 value5 = 0;
  i32 value6 = 0;
  i32 value7 = 0;
  i32 value8 = -1;
  i32 value9 = 0;
  u32 value10 = 0;
  u32 value11 = 0;
  u32 value12 = 0;
  u32 value13 = 1;
  i32 value14 = 0;
  i32 value15 = -1;
  i32 value16 = -1;
  i32 value17 = -1;
  i32 value18 = 0;
  i32 value19 = -1;
  i32 value20 = -1;
  i32 value21 = -1;
  i32 value22 = 0;
  i32 value23 = -1;
  i32 value24 = 0;
  i32 value25 = -1;
  u32 value26 = 0;
  u32 value27 = 0;
  i32 value28 = 0;
  u32 value29 = 1;
  u32 value30 = 0;
  u32 value48 = 0;
  i32 value31 = 0;
  i32 value32 = -1;
  i32 value33 = -1;
  i32 value34 = -1;
  i32 value35 = 1;
  i32 value36 = 0;
  i32 value37 = -1;
  i32 value38 = -1;
  i32 value39 = -1;
  u32 value40 = 0;
  u32 value41 = 0;
  u32 value42 = 0;
  u32 value43 = 0;
  u32 value44 = 0;
  u32 value45 = 0;
  u32 value46 = 0xFFFFFFFF;
  u32 value47 = 0;
  nQVMRL100::tGeneralIdentifier identifier;
  nQVPAL100::tVector<u32> values;
  u32 value51 = 0xFFFFFFFF;
  u64 value52 = 0;
};
}  // namespace nQVTNR100
