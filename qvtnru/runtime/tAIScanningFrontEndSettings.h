#pragma once
// Settings of the AI scanning front end: the scan list (one owned entry per scanned channel, in
// scan order), the interval, the identifier, a value list and a trailing value.
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tAIScanningFrontEndSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tAIScanningFrontEndSettings)
  QVTNR_SETTINGS_RECORD(eStatusStyle::kScoped, eCloneClass::kRegistration)

  // One scan-list entry, serialised inline in declaration order.
  struct tChannelEntry {
    u32 value1 = 0;
    u32 value2 = 0;
    u32 value3 = 0;
    tExactInterval range{{-10, 0, 1}, {10, 0, 1}};
    i32 value5 = 0;
    i32 value6 = 257;
    i32 value7 = 0;
    u32 channelNumber = 0;
    u32 value9 = 0;
    u32 value10 = 0;
    u32 value11 = 0;
    i32 value12 = 4;
    u32 value13 = 0;
    u32 value14 = 0;
    i32 value15 = 0;
    tExactValue value16{0, 0, 1};
    i32 value17 = 33;
    i32 value18 = 0;
    nQVPAL100::tVector<u32> channelValues;

    template <class R, class F>
    static void visitFields(R& entry, F& fields);
  };

  tAIScanningFrontEndSettings() = default;
  tAIScanningFrontEndSettings(const tAIScanningFrontEndSettings& other);
  // Copies the entries through clearEntries and addEntry; a short copy leaves the list's failure
  // flag set.
  tAIScanningFrontEndSettings& operator=(const tAIScanningFrontEndSettings& other);
  ~tAIScanningFrontEndSettings() override;

  // Appends an owned copy of entry. -50352, adding nothing, when the list cannot grow, its failure
  // flag is set or the copy cannot be made whole.
  void addEntry(const tChannelEntry& entry, nQVMDBG100::tStatus2& status);
  // Releases every entry; -50352 first when the list's failure flag is set.
  void clearEntries(nQVMDBG100::tStatus2& status);

  nQVPAL100::tVector<tChannelEntry*> scanList;
  u32 intervalNanoseconds = 0;
  nQVMRL100::tGeneralIdentifier identifier;
  nQVPAL100::tVector<u32> values;
  u32 trailingValue = 0xFFFFFFFF;
};
}  // namespace nQVTNR100
