/*
 * Visits the record in one fixed, hand-written sequence: 48 scalars, the identifier, the value
 * list and the last two scalars.
 */
#include "qvtnru/runtime/tAITimingControllerSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tAITimingControllerSettings::visitFields(R& record, F& fields) {
  // value48 follows value47 here although the class declares it between value30 and value31, so
  // copying the declaration order would shift the fields from value31 on.
  fields.values(record.processID, record.value2, record.value3, record.value4, record.value5, record.value6,
                record.value7, record.value8, record.value9, record.value10, record.value11, record.value12,
                record.value13, record.value14, record.value15, record.value16, record.value17,
                record.value18, record.value19, record.value20, record.value21, record.value22,
                record.value23, record.value24, record.value25, record.value26, record.value27,
                record.value28, record.value29, record.value30, record.value31, record.value32,
                record.value33, record.value34, record.value35, record.value36, record.value37,
                record.value38, record.value39, record.value40, record.value41, record.value42,
                record.value43, record.value44, record.value45, record.value46, record.value47,
                record.value48);
  fields.values(record.identifier);
  fields.list(record.values, kReservedList);
  // These two come after a list of variable length, so their place in a serialised record depends
  // on how many values it holds.
  fields.values(record.value51, record.value52);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tAITimingControllerSettings)
}  // namespace nQVTNR100
