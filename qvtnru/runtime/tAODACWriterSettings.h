#pragma once
// Settings of the AO DAC writer: four values and a value list, one value per channel of the task.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAODACWriterSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAODACWriterSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kScoped, eCloneClass::kRegistration)

  tAODACWriterSettings() = default;
  tAODACWriterSettings(const tAODACWriterSettings& other);
  // Also sets valueCount to the number of values in other's list.
  tAODACWriterSettings& operator=(const tAODACWriterSettings& other);
  // -50352 when the list cannot grow.
  void appendValue(u32 value, nQVMDBG100::tStatus2& status);

  nQVMRL100::tGeneralIdentifier identifier;
  u32 valueCount = 0;  // not serialised
  nQVPAL100::tVector<u32> values;
  u32 value1 = 0;
  u32 value2 = 0;
  u32 value3 = 0;
  u32 value4 = 0xFFFFFFFF;
};
}  // namespace nQVTNR100
