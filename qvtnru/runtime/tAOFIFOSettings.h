#pragma once
// Settings of the AO output FIFO: eleven values and the DAC number of each channel of the task.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAOFIFOSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAOFIFOSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kDirect, eCloneClass::kRegistration)

  // -50352 when the list cannot grow.
  void appendValue(u32 value, nQVMDBG100::tStatus2& status);

  nQVMRL100::tGeneralIdentifier identifier;
  nQVPAL100::tVector<u32> dacNumbers;  // in channel order
  u32 value1 = 0;
  i32 value2 = 0;
  i32 value3 = 0;
  u32 value5 = 0;
  u32 value4 = 1;
  u32 value11 = 0;
  u32 value9 = 0;
  u32 runtimeBufferStreamKernelModePrimitiveID = nQVMRL100::kNoPrimitiveID;
  u32 value7 = 1;
  u64 value8 = 0;
  u32 value6 = 0;
};
}  // namespace nQVTNR100
