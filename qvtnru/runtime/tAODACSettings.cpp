/*
 * Visits the DAC number, six further values and the identifier last, the same order in which the
 * class declares them.
 */
#include "qvtnru/runtime/tAODACSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tAODACSettings::visitFields(R& record, F& fields) {
  fields.values(record.dacNumber, record.value2, record.value3, record.value4, record.value5, record.value6,
                record.value7, record.identifier);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tAODACSettings)
}  // namespace nQVTNR100
