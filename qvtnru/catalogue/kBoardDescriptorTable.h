#pragma once
// The board catalogue: the 37 supported boards in table order, and the lookup by product ID.
// The table and the shared lists below are generated from data/catalogue/ (tools/gen/catalogue.py).
#include "framework/dbg/tStatus2.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNR100 {
inline constexpr u32 kBoardCount = 37;
inline constexpr i32 kProductNotInCatalogue = -223747;

extern const tBoardDescriptor* const kBoardDescriptorTable[kBoardCount];

// The lists that analog-input channel descriptors share: one object per distinct list, so that
// readers may match channels by list identity.
extern const u32 kTerminalConfigurations_0[];
extern const u32 kTerminalConfigurations_2[];
extern const u32 kTerminalConfigurations_3[];
extern const u32 kTerminalConfigurations_0_3[];
extern const u32 kTerminalConfigurations_3_2[];
extern const u32 kTerminalConfigurations_0_3_2[];
extern const u32 kTerminalConfigurations_None[];
extern const u32 kUsages_AnalogInput[];
extern const u32 kUsages_Internal[];

// The digital channel list with ports 0 to 3 (BenchPod-7526, PCI-7485T, PXI-7485T).
extern const tChannelDescriptor* const kFourPortDigitalChannels[];

// The board whose product ID matches, walking the table from its first entry. With an error already
// in the status nothing is searched and the status stays as it is; when no board matches, -223747
// is stored as a plain code. Null in both cases.
inline const tBoardDescriptor* findBoard(u32 productID, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  for (const tBoardDescriptor* board : kBoardDescriptorTable)
    if (board->productID == productID) return board;
  status.setCode(kProductNotInCatalogue);
  return nullptr;
}
}  // namespace nQVTNR100
