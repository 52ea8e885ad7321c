/*
 * Passes the record's value and then its identifier to whatever field visitor the caller supplies.
 */
#include "qvtnru/runtime/tDacBagSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tDacBagSettings::visitFields(R& record, F& fields) {
  fields.values(record.value1, record.identifier);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tDacBagSettings)
}  // namespace nQVTNR100
