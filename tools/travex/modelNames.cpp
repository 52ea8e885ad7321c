/*
 * Searches the catalogue ignoring case and accepts a match only when the emulator also has that
 * model, returning the catalogue's spelling, otherwise an empty string.
 */
#include "tools/travex/modelNames.h"

#include <strings.h>

#include "emulator/tBoardModel.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"

namespace nTravex {
std::string emulatedModelName(const std::string& typed) {
  for (const nQVTNR100::tBoardDescriptor* board : nQVTNR100::kBoardDescriptorTable)
    if (::strcasecmp(board->modelName.get(), typed.c_str()) == 0 &&
        nTarnEmu::findBoardModelByName(board->modelName.get()))
      return board->modelName.get();
  return "";
}
}  // namespace nTravex
