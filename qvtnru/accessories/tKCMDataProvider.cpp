/*
 * Answers questions about a module channel by walking constant tables: first to the entry of the
 * module type, then to one of its two rows by name. The row lookup and the index lookup share
 * findModule and findRow but differ on a miss, where the first returns null silently and the
 * second raises an error. Range limits come from a separate table, addressed by type, row and
 * attribute ID.
 */
#include "qvtnru/accessories/tKCMDataProvider.h"

#include "qvtnru/support/caseInsensitive.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
namespace {
constexpr const char* kSource = "source/qvmfxx/kcm/tKCMDataProvider";
constexpr i32 kLineModuleChannelUnknown = 1470;
constexpr i32 kLineModuleTypeUnknown = 1477;
constexpr u32 kModuleWithOtherNames = 1198;  // also answers its board's "ao0" and "ctr0" as row 0

// The module's entry; the end entry is never compared, so its type finds nothing.
const tKCMModuleEntry* findModule(u32 moduleType) {
  for (const tKCMModuleEntry* entry = kKCMModuleTable; entry->moduleType != kKCMModuleTypeEnd; ++entry)
    if (entry->moduleType == moduleType) return entry;
  return nullptr;
}

// The row whose channel is `channel`: 0, 1, or -1.
i32 findRow(const tKCMModuleEntry& entry, const nQVTVXS100::tCaseInsensitiveBasicString& channel) {
  // Row 0 is tried first, so it wins if both rows carry the same channel name.
  for (i32 row = 0; row < 2; ++row)
    if (nQVTNR100::equalsCaseInsensitive(entry.rows[row].channel(), channel.view())) return row;
  return -1;
}
}  // namespace

const tKCMModuleChannelEntry* tKCMDataProvider::findModuleChannelEntry(
    u32 moduleType, const nQVTVXS100::tCaseInsensitiveBasicString& channel, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  const tKCMModuleEntry* entry = findModule(moduleType);
  if (!entry) return nullptr;
  const i32 row = findRow(*entry, channel);
  return row < 0 ? nullptr : &entry->rows[row];
}

// Callers can tell the two failures apart by status, since both return -1: an unknown type is
// reported before the name is looked at.
i32 tKCMDataProvider::getModuleChannelIndex(u32 moduleType, const nQVTVXS100::tCaseInsensitiveBasicString& channel,
                                            nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return -1;
  const tKCMModuleEntry* entry = findModule(moduleType);
  if (!entry) {
    nQVTNR100::raiseAtLine(status, kStatusModuleTypeUnknown, kSource, kLineModuleTypeUnknown);
    return -1;
  }
  const i32 row = findRow(*entry, channel);
  // A row of the table goes before the extra names: if row 1 of type 1198 were "ctr0", the answer
  // would be 1, not 0.
  if (row >= 0) return row;
  if (moduleType == kModuleWithOtherNames &&
      (nQVTNR100::equalsCaseInsensitive(u"ao0", channel.view()) ||
       nQVTNR100::equalsCaseInsensitive(u"ctr0", channel.view())))
    return 0;
  nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
  nQVMDBG100::tStatus2 own;  // the description's failures stay out of the report
  nQVTNR100::nQVMORWEN_1_0::addStringReportItem(kReportKeyModuleChannel, channel, description, own);
  nQVTNR100::raiseAtLine(status, kStatusModuleChannelUnknown, kSource, kLineModuleChannelUnknown, &description);
  return -1;
}

bool tKCMDataProvider::findModuleLimits(u32 moduleType, u32 row, u32 attributeID, f64& minimum, f64& maximum) {
  // This also turns away an index of 0xFFFFFFFF, the cast form of a failed lookup, before it can
  // reach limits().
  if (row > 1) return false;
  for (const tKCMModuleRangeEntry* entry = kKCMModuleRangeTable; entry->moduleType != kKCMModuleTypeEnd; ++entry) {
    // A type may have several entries. One without the wanted attribute does not end the search,
    // so the walk goes on to the next entry of that type.
    if (entry->moduleType != moduleType) continue;
    // Attribute ID 0 closes a limit list, so a search for 0 finds nothing; a null list is skipped.
    for (const tKCMAttributeLimit* limit = entry->limits(row); limit && limit->attributeID != 0; ++limit)
      if (limit->attributeID == attributeID) {
        minimum = limit->minimum;
        maximum = limit->maximum;
        return true;
      }
  }
  return false;
}
}  // namespace nQVTNX100
