#pragma once
// Lookups in the board catalogue's tables for the analog-input and accessory experts.
#include "framework/dbg/tStatus2.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNRLP100 {
// Binary search of a table sorted by (signed) key; null when no entry has the key.
const nQVTNR100::tBoardPinEntry* findEntryByKey(const nQVTNR100::tBoardPinTable& table, i32 key);

// The first channel named `name` without regard to case, searched in the list's AI channels, its
// internal AI channels and its second internal AI channels, in that order (absent arrays skipped);
// null when none matches, for a null name, or under an incoming error.
const nQVTNR100::tChannelDescriptor* findPhysicalChannelDescriptor(const nQVTNR100::tBoardChannelList& channels,
                                                                   const char16_t* name,
                                                                   nQVMDBG100::tStatus2& status);
}  // namespace nQVTNRLP100
