/*
 * Finds an accessory's table row by product ID and connector kind, or by model name for boards
 * marked that way, and picks a channel's initializer entry from such a row. The searches run in
 * table order, so the first match wins.
 */
#include "qvtnru/accessories/kAccessoryDescriptorTable.h"

#include "qvtnru/support/caseInsensitive.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/stringConversion.h"

namespace nQVTNX100 {
const tAccessoryDescriptor* findAccessoryDescriptor(u32 productID, const nQVTNR100::tBoardDescriptor* board,
                                                    nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  const nQVTNR100::tBoardChannelList* channels = board ? board->channels : nullptr;
  for (const tAccessoryDescriptor& row : kAccessoryDescriptorTable)
    if (row.productID == productID && (!channels || row.connectorKind == channels->connectorKind)) return &row;
  // The model search needs a board's channel list, so a lookup without a board ends here.
  if (!channels || channels->accessoryByModel != 1) return nullptr;

  // Boards that are their own accessory go by model name.
  const nQVPAL100::tString narrow(channels->accessoryModel);
  // A failed copy is raised as an error, since a plain null would read as "no such accessory".
  if (narrow.failed()) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  nQVPAL100::tWString model;
  nQVTNR100::toWideString(narrow, model, status);
  if (status.isFatal()) return nullptr;
  for (const tAccessoryDescriptor& row : kAccessoryDescriptorTable)
    if (nQVTNR100::equalsCaseInsensitive(row.model(), model.view()) && row.connectorKind == channels->connectorKind)
      return &row;
  return nullptr;
}

const tAccessoryChannelARIEntry* findAccessoryChannelARIEntry(u32 productID,
                                                              const nQVTVXS100::tCaseInsensitiveBasicString& channel,
                                                              nQVMDBG100::tStatus2& status) {
  if (channel.empty()) return nullptr;
  const tAccessoryDescriptor* row = findAccessoryDescriptor(productID, nullptr, status);
  const tAccessoryChannelARIEntry* list = row ? row->channelARIs() : nullptr;
  // A fatal status gives a null row and so a null list, which makes this test cover errors,
  // unknown products and accessories without a list.
  if (!list) return nullptr;
  if (!list->channel()) return list;  // an empty list: its end entry
  for (const tAccessoryChannelARIEntry* entry = list; entry->channel(); ++entry)
    if (nQVTNR100::equalsCaseInsensitive(entry->channel(), channel.view())) return entry;
  // The first entry doubles as the default for a channel that no entry names.
  return list;
}
}  // namespace nQVTNX100
