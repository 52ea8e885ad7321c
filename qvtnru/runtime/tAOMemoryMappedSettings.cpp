/*
 * Visits the DAC number, value2, value3 and the identifier, in the order the class declares them.
 */
#include "qvtnru/runtime/tAOMemoryMappedSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tAOMemoryMappedSettings::visitFields(R& record, F& fields) {
  fields.values(record.dacNumber, record.value2, record.value3, record.identifier);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tAOMemoryMappedSettings)
}  // namespace nQVTNR100
