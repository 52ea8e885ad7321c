/*
 * Visits acFlag before channelSelector although the class declares them the other way round;
 * swapping them here would change the serialised layout.
 */
#include "qvtnru/runtime/tAnalogTriggerSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tAnalogTriggerSettings::visitFields(R& record, F& fields) {
  fields.values(record.sourceCode, record.conditionCode, record.firstCode, record.secondCode, record.acFlag,
                record.channelSelector, record.value7, record.identifier);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tAnalogTriggerSettings)
}  // namespace nQVTNR100
