/*
 * Searches catalogue data without changing it: a binary search of pin entries by key, and a linear
 * search of channel lists by name. Results point into the catalogue's own tables, and null means
 * no match.
 */
#include "qvtnru/runtime/boardTableLookups.h"

#include <string>

#include "qvtnru/support/caseInsensitive.h"

namespace nQVTNRLP100 {
const nQVTNR100::tBoardPinEntry* findEntryByKey(const nQVTNR100::tBoardPinTable& table, i32 key) {
  if (!table.begin || table.end <= table.begin) return nullptr;
  // Signed indexes let hi drop to -1 when the key is below the first entry. With keys 2, 5 and 9,
  // key 9 probes 5 and then 9; key 1 probes 5 and 2, and ends with hi at -1.
  i64 lo = 0;
  i64 hi = table.end - table.begin - 1;
  while (hi >= lo) {
    const i64 mid = lo + (hi - lo) / 2;
    const nQVTNR100::tBoardPinEntry& entry = table.begin[mid];
    if (key < entry.key) {
      hi = mid - 1;
    } else if (key > entry.key) {
      lo = mid + 1;
    } else {
      return &entry;
    }
  }
  return nullptr;
}

const nQVTNR100::tChannelDescriptor* findPhysicalChannelDescriptor(const nQVTNR100::tBoardChannelList& channels,
                                                                   const char16_t* name,
                                                                   nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || !name) return nullptr;
  const char16_t* const nameEnd = name + std::char_traits<char16_t>::length(name);
  const nQVTNR100::tChannelDescriptor* const* const arrays[] = {channels.aiChannels, channels.internalAIChannels,
                                                                channels.internalAIChannels2};
  for (const nQVTNR100::tChannelDescriptor* const* array : arrays) {
    // Each array ends with a null pointer, and an absent array is itself null.
    for (const nQVTNR100::tChannelDescriptor* const* c = array; c && *c; ++c) {
      const char16_t* other = (*c)->name;
      // Channels without a name are skipped.
      if (other && nQVTNR100::compareCaseInsensitive(name, nameEnd, other,
                                                     other + std::char_traits<char16_t>::length(other)) == 0)
        return *c;
    }
  }
  return nullptr;
}
}  // namespace nQVTNRLP100
