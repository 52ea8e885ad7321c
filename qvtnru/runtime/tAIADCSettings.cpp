/*
 * Lists the fields once, in wire order; the generated clone, writer and reader all walk that same
 * list.
 */
#include "qvtnru/runtime/tAIADCSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tAIADCSettings::visitFields(R& record, F& fields) {
  fields.values(record.identifier);
  fields.list(record.values, kReservedList);
  fields.values(record.trailingValue);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tAIADCSettings)
}  // namespace nQVTNR100
