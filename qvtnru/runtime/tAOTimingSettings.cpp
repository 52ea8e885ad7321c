/*
 * Visits the 28 numbered values in ascending order and then the identifier, all in a single call
 * with no list between them. A member added to the class goes unvisited until it is also named
 * here.
 */
#include "qvtnru/runtime/tAOTimingSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tAOTimingSettings::visitFields(R& record, F& fields) {
  fields.values(record.value1, record.value2, record.value3, record.value4, record.value5, record.value6,
                record.value7, record.value8, record.value9, record.value10, record.value11, record.value12,
                record.value13, record.value14, record.value15, record.value16, record.value17,
                record.value18, record.value19, record.value20, record.value21, record.value22,
                record.value23, record.value24, record.value25, record.value26, record.value27,
                record.value28, record.identifier);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tAOTimingSettings)
}  // namespace nQVTNR100
