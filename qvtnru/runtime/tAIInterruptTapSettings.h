#pragma once
// Settings of the AI interrupt tap: the runtime primitive IDs it is tied to.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAIInterruptTapSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAIInterruptTapSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kScoped, eCloneClass::kRegistration)

  u32 runtimeBufferStreamKernelModePrimitiveID = nQVMRL100::kNoPrimitiveID;
  u32 runtimeDeviceFIFOPrimitiveID = nQVMRL100::kNoPrimitiveID;
  nQVMRL100::tGeneralIdentifier identifier;
};
}  // namespace nQVTNR100
