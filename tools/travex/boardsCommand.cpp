// travex boards: the board catalogue in table order.
#include <cstdio>

#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "tools/travex/commands.h"

namespace nTravex {
namespace {
// Counts up to the closing null pointer: a list of two channels and a null gives 2, a null list 0.
u32 countChannels(const nQVTNR100::tChannelDescriptor* const* list) {
  u32 n = 0;
  if (list)
    while (list[n]) ++n;
  return n;
}
}  // namespace

int runBoards(const tArgs& args) {
  if (!readOptions("boards", args, {})) return 2;
  for (const nQVTNR100::tBoardDescriptor* board : nQVTNR100::kBoardDescriptorTable) {
    // Channel lists and analog output are optional and count as 0 when absent. The analog input
    // chain down to the ADC is followed untested, so every table entry must have it.
    const u32 aiChannels = board->channels ? countChannels(board->channels->aiChannels) : 0;
    const u32 adcBits = board->ai->converter->adc->resolutionBits;
    const u32 aoChannels = board->ao ? board->ao->channelCount : 0;
    std::printf("0x%04X\t%s\t%u\t%u\t%u\n", board->productID, board->modelName.get(), aiChannels, adcBits, aoChannels);
  }
  return 0;
}
}  // namespace nTravex
