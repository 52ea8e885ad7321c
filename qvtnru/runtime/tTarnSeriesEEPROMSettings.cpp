/*
 * Hands the record's mode and identifier, in that order, to a field visitor in one values call.
 */
#include "qvtnru/runtime/tTarnSeriesEEPROMSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tTarnSeriesEEPROMSettings::visitFields(R& record, F& fields) {
  fields.values(record.mode, record.identifier);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tTarnSeriesEEPROMSettings)
}  // namespace nQVTNR100
