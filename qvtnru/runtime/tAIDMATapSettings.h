#pragma once
// Settings of the AI DMA tap: two identifiers, the first before every value and the second between the
// two groups of values.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAIDMATapSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAIDMATapSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kScoped, eCloneClass::kRegistration)

  nQVMRL100::tGeneralIdentifier identifier;
  u32 runtimeDeviceFIFOPrimitiveID = nQVMRL100::kNoPrimitiveID;
  u32 runtimeDMATapPrimitiveID = nQVMRL100::kNoPrimitiveID;
  u32 runtimeDMATransferCoordinatorPrimitiveID = nQVMRL100::kNoPrimitiveID;
  u32 value5 = 0;
  u32 value6 = 0;
  nQVMRL100::tGeneralIdentifier secondIdentifier;
  u32 value8 = 0;
  u32 value9 = 0;
};
}  // namespace nQVTNR100
