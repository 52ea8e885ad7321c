/*
 * Hands the identifier, then the single value, to whatever field visitor the template is
 * instantiated with.
 */
#include "qvtnru/runtime/tAISubsystemSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tAISubsystemSettings::visitFields(R& record, F& fields) {
  fields.values(record.identifier, record.value2);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tAISubsystemSettings)
}  // namespace nQVTNR100
