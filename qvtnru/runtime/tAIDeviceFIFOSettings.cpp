/*
 * Visits the identifier last although the class declares it third, so the visiting order comes
 * from this call and not from the declaration.
 */
#include "qvtnru/runtime/tAIDeviceFIFOSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tAIDeviceFIFOSettings::visitFields(R& record, F& fields) {
  fields.values(record.value1, record.value2, record.value3, record.value4, record.value5, record.value6,
                record.value7, record.identifier);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tAIDeviceFIFOSettings)
}  // namespace nQVTNR100
