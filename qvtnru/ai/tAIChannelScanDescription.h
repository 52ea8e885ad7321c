#pragma once
// What one AI channel contributes to its task's scan list; the digitizer owns and presets it.
#include "qvtnru/ai/tExcitationRecord.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNX100 {
struct tAIChannelScanDescription {
  u32 value104;
  const nQVTNR100::tExactInterval* interval;  // kNullInterval when none was selected
  u32 negativeCode;                           // 269: none
  u32 positiveCode;                           // 269: none
  u32 couplingFlag;
  u32 filterEnable;
  u32 filterCode;
  u32 thirdCode;  // 0: none
  u32 autoZeroCode;
  u32 bridgeConfigurationIndex;  // 4: no bridge
  u32 bridgeValue;
  u32 bridgeInputFlag;
  const tExcitationRecord* excitation;
  u32 measurementIndex;
  u32 resistanceConfiguration;
};

// The references a task's channels must agree on, kept by the scan list for one pass.
struct tSharedChannelSettings {
  u32* firstChannel;
  u32* anySet6177;
  u32* reference6177;
  u32* anyUserSet6284;
  u32* reference6284;
  u32* anySet6146;
  u32* reference6146;
  u32* anySet6283;
  u32* reference6283;
  u32* anySet8972;
  u32* reference8972;
  nQVTVXS100::tCaseInsensitiveBasicString* frontEndInput;
  const tExcitationRecord** excitation;
};
}  // namespace nQVTNX100
