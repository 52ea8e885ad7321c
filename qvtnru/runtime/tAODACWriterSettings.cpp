/*
 * Visits four values, the list and the identifier, and copies records by hand. The copy
 * constructor starts from the defaults and delegates to assignment, so both kinds of copy follow
 * the same rules.
 */
#include "qvtnru/runtime/tAODACWriterSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
template <class R, class F>
void tAODACWriterSettings::visitFields(R& record, F& fields) {
  fields.values(record.value1, record.value2, record.value3, record.value4);
  fields.list(record.values, kCheckedList);
  fields.values(record.identifier);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tAODACWriterSettings)

tAODACWriterSettings::tAODACWriterSettings(const tAODACWriterSettings& other) : tAODACWriterSettings() {
  *this = other;
}

tAODACWriterSettings& tAODACWriterSettings::operator=(const tAODACWriterSettings& other) {
  if (this == &other) return *this;
  identifier = other.identifier;
  // Counted from the source's list, not taken from its valueCount: a source with three values and
  // a count of 0 gives 3.
  valueCount = static_cast<u32>(other.values.size());
  value1 = other.value1;
  value2 = other.value2;
  value3 = other.value3;
  values = other.values;
  value4 = other.value4;
  nQVMRL100::tPrimitiveSettings::operator=(other);
  return *this;
}

void tAODACWriterSettings::appendValue(u32 value, nQVMDBG100::tStatus2& status) {
  appendToList(values, value, status, "source/qvmfxr/ao/tAODACWriterSettings", 126);
}
}  // namespace nQVTNR100
