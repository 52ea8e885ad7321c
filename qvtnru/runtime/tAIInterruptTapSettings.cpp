/*
 * Hands both primitive IDs and then the identifier to the visitor in one call, in the order the
 * class declares them.
 */
#include "qvtnru/runtime/tAIInterruptTapSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tAIInterruptTapSettings::visitFields(R& record, F& fields) {
  fields.values(record.runtimeBufferStreamKernelModePrimitiveID, record.runtimeDeviceFIFOPrimitiveID,
                record.identifier);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tAIInterruptTapSettings)
}  // namespace nQVTNR100
