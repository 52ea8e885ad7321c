/*
 * Passes the record's fields to a visitor in two calls that form one sequence, so moving a field
 * within or between them changes the order in which the visitor receives it.
 */
#include "qvtnru/runtime/tAIDMATapSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tAIDMATapSettings::visitFields(R& record, F& fields) {
  fields.values(record.identifier, record.runtimeDeviceFIFOPrimitiveID, record.runtimeDMATapPrimitiveID,
                record.runtimeDMATransferCoordinatorPrimitiveID, record.value5, record.value6);
  fields.values(record.secondIdentifier, record.value8, record.value9);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tAIDMATapSettings)
}  // namespace nQVTNR100
