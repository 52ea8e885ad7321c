/*
 * Visits value1 and waitCode through the call that reads them back unsigned, then three plain
 * values and the identifier last.
 */
#include "qvtnru/runtime/tAIWFNSCSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tAIWFNSCSettings::visitFields(R& record, F& fields) {
  fields.valueReadAsU32(record.value1);
  fields.valueReadAsU32(record.waitCode);
  fields.values(record.value3, record.value4, record.value5, record.identifier);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tAIWFNSCSettings)
}  // namespace nQVTNR100
