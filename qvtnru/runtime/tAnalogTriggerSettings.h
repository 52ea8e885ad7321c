#pragma once
// Settings of the analog-trigger circuit: the source, the trigger mode, the two threshold codes and
// the analog-trigger sub-expert's channel selector and AC flag. The upper-threshold code is always
// the threshold at the higher input voltage. Serialised: source code, mode, upper code, lower code,
// AC flag, channel selector, the last word, the identifier, then the base.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAnalogTriggerSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAnalogTriggerSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kDirect, eCloneClass::kRegistration)

  i32 sourceCode = 0;     // 0 the trigger terminal, 1 the selected analog-input channel
  i32 conditionCode = 0;  // trigger mode 0-4
  u16 firstCode = 0;      // upper-threshold code
  u16 secondCode = 0;     // lower-threshold code
  u32 channelSelector = 0;
  i32 acFlag = 0;
  nQVMRL100::tGeneralIdentifier identifier;
  u32 value7 = 0xFFFFFFFF;  // carried unchanged
};
}  // namespace nQVTNR100
