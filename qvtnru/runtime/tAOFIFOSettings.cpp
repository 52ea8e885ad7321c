/*
 * Visits eleven values, the DAC number list and the identifier, and appends DAC numbers to that
 * list.
 */
#include "qvtnru/runtime/tAOFIFOSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tAOFIFOSettings::visitFields(R& record, F& fields) {
  // Numeric order applies, not declaration order: value4 precedes value5 and value6 comes sixth,
  // while the primitive ID takes the tenth place.
  fields.values(record.value1, record.value2, record.value3, record.value4, record.value5, record.value6,
                record.value7, record.value8, record.value9, record.runtimeBufferStreamKernelModePrimitiveID,
                record.value11);
  fields.list(record.dacNumbers, kCheckedList);
  fields.values(record.identifier);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tAOFIFOSettings)

void tAOFIFOSettings::appendValue(u32 value, nQVMDBG100::tStatus2& status) {
  appendToList(dacNumbers, value, status, "source/qvmfxr/ao/tAOFIFOSettings", 262);
}
}  // namespace nQVTNR100
