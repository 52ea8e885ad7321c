#pragma once
// The board capability table: per catalogue board, in catalogue order, the initializers of the AI
// and AO experts' attributes. Generated from data/capabilities/ (tools/gen/capabilities.py).
#include "qvtnru/capabilities/tRangeInitializerFunction.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/support/attributeClauses.h"

namespace nQVTNR100 {
// The six slots; a slot is null on a board without analog output (slots 4 to 6) and while the
// board's row is not built yet.
struct tBoardRangeInitializerEntry {
  u32 productID;
  tRangeInitializerFunction aiDeviceRanges;
  tRangeInitializerFunction aiTimingRanges;
  tRangeInitializerFunction aiChannelRanges;
  tRangeInitializerFunction aoDeviceRanges;
  tRangeInitializerFunction aoTimingRanges;
  tRangeInitializerFunction aoChannelRanges;
};

inline constexpr u32 kBoardSlotCount = 6;
inline constexpr tRangeInitializerFunction tBoardRangeInitializerEntry::*kBoardSlots[kBoardSlotCount] = {
    &tBoardRangeInitializerEntry::aiDeviceRanges, &tBoardRangeInitializerEntry::aiTimingRanges,
    &tBoardRangeInitializerEntry::aiChannelRanges, &tBoardRangeInitializerEntry::aoDeviceRanges,
    &tBoardRangeInitializerEntry::aoTimingRanges, &tBoardRangeInitializerEntry::aoChannelRanges};

extern const tBoardRangeInitializerEntry kBoardRangeInitializerTable[kBoardCount];

// The row of a board record: the first whose product ID equals the record's, or null (also for a
// null record).
inline const tBoardRangeInitializerEntry* findBoardRangeInitializers(const tBoardDescriptor* board) {
  if (!board) return nullptr;
  for (const tBoardRangeInitializerEntry& row : kBoardRangeInitializerTable)
    if (row.productID == board->productID) return &row;
  return nullptr;
}

// A slot's clauses as tests and the host program see them (generated beside the table).
struct tSlotClauses {
  const char* name;  // "ai-device", ... "ao-channel", "ai-terminal-kind"
  u32 count;
  const u32* ids;
  const eClauseType* types;
};
}  // namespace nQVTNR100
