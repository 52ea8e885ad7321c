/*
 * Maintains a scan list of entries that the record owns by pointer, and sets the order in which
 * the record and its entries are visited. Assignment goes through clearEntries() and addEntry(),
 * so two records do not share an entry, and the destructor releases what is left.
 */
#include "qvtnru/runtime/tAIScanningFrontEndSettings.h"

#include "qvtnru/runtime/settingsFields.h"

namespace nQVTNR100 {
namespace {
constexpr const char* kSource = "source/qvmfxr/ai/tAIScanningFrontEndSettings";
constexpr i32 kLineAddEntry = 191;
constexpr i32 kLineClearEntries = 198;
}  // namespace

template <class R, class F>
void tAIScanningFrontEndSettings::tChannelEntry::visitFields(R& entry, F& fields) {
  fields.values(entry.value1, entry.value2, entry.value3, entry.range, entry.value5, entry.value6, entry.value7,
                entry.channelNumber, entry.value9, entry.value10, entry.value11, entry.value12, entry.value13,
                entry.value14, entry.value15, entry.value16, entry.value17, entry.value18);
  // The entry's only variable-length field goes last, after its eighteen fixed ones.
  fields.list(entry.channelValues, kEntryList);
}

template <class R, class F>
void tAIScanningFrontEndSettings::visitFields(R& record, F& fields) {
  fields.entries(record.scanList);
  fields.values(record.intervalNanoseconds, record.identifier);
  fields.list(record.values, kReservedList);
  fields.values(record.trailingValue);
}

QVTNR_SETTINGS_RECORD_DEFINITIONS(tAIScanningFrontEndSettings)

tAIScanningFrontEndSettings::tAIScanningFrontEndSettings(const tAIScanningFrontEndSettings& other)
    : tAIScanningFrontEndSettings() {
  *this = other;
}

tAIScanningFrontEndSettings& tAIScanningFrontEndSettings::operator=(const tAIScanningFrontEndSettings& other) {
  // Without this test a self-assignment would release the entries it is about to copy.
  if (this == &other) return *this;
  nQVMDBG100::tStatus2 local;  // discarded: a short copy shows in the list's failure flag
  clearEntries(local);
  for (const tChannelEntry* entry : other.scanList) addEntry(*entry, local);
  // An incomplete source marks its copy as incomplete too, even if each entry it does hold was
  // copied.
  if (other.scanList.failed()) scanList.setFailed();
  intervalNanoseconds = other.intervalNanoseconds;
  identifier = other.identifier;
  values = other.values;
  trailingValue = other.trailingValue;
  nQVMRL100::tPrimitiveSettings::operator=(other);
  return *this;
}

tAIScanningFrontEndSettings::~tAIScanningFrontEndSettings() { releaseEntries(scanList); }

void tAIScanningFrontEndSettings::addEntry(const tChannelEntry& entry, nQVMDBG100::tStatus2& status) {
  addEntryCopy(scanList, entry, status, kSource, kLineAddEntry);
}

void tAIScanningFrontEndSettings::clearEntries(nQVMDBG100::tStatus2& status) {
  // Only an error from before the call keeps the entries; one raised by the next statement still
  // lets the release run.
  if (status.isFatal()) return;
  if (scanList.failed()) raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineClearEntries);
  releaseEntries(scanList);
}
}  // namespace nQVTNR100
