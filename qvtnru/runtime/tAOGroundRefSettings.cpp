/*
 * Visits the identifier before the ground reference, whereas the AO DAC record ends with its
 * identifier.
 */
#include "qvtnru/runtime/tAOGroundRefSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tAOGroundRefSettings::visitFields(R& record, F& fields) {
  fields.values(record.identifier, record.groundReference);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tAOGroundRefSettings)
}  // namespace nQVTNR100
