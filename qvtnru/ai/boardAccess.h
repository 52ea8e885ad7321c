#pragma once
// The parts of a board record that the AI sub-experts read, each null or 0 where the record lacks
// the part.
#include <cstring>

#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNX100 {
inline const nQVTNR100::tBoardAIFrontEndDescriptor* frontEndOf(const nQVTNR100::tBoardDescriptor* board) {
  return board && board->ai && board->ai->converter ? board->ai->converter->frontEnd : nullptr;
}
// The board lets a running task change a channel's range and physical channel.
inline bool allowsRunningChanges(const nQVTNR100::tBoardDescriptor* board) {
  return board && board->ai && board->ai->flagF != 0;
}
// The channel list's model-name field equals `model` ("" when the board has none).
inline bool modelFieldIs(const nQVTNR100::tBoardDescriptor* board, const char* model) {
  const char* field = board && board->channels && board->channels->accessoryModel ? board->channels->accessoryModel : "";
  return std::strcmp(field, model) == 0;
}
}  // namespace nQVTNX100
