/*
 * Visits the record in three groups whose order differs from the declaration: value10 to value16
 * come before sampleInterval, value21 to value24 follow it, and the identifier is last. A new
 * field must be added here as well as in the class to be visited.
 */
#include "qvtnru/runtime/tAIImmediateTapSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tAIImmediateTapSettings::visitFields(R& record, F& fields) {
  fields.values(record.processID, record.convertBeforeRead, record.keepUpCheck, record.keepUpGrace,
                record.keepUpReportKind, record.drainToNewest, record.waiterKind, record.timeout, record.timeoutUnit);
  fields.values(record.value10, record.value11, record.value12, record.value13, record.value14, record.value15,
                record.value16, record.sampleInterval);
  fields.values(record.value21, record.value22, record.value23, record.value24, record.identifier);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tAIImmediateTapSettings)
}  // namespace nQVTNR100
