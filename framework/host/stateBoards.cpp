#include "framework/host/stateBoards.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "emulator/tEEPROMImage.h"

namespace nQVMHST100 {
std::vector<tStateBoard> boardsInStateDirectory(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(directory.c_str())) {
    while (const dirent* e = ::readdir(d)) names.push_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  std::vector<tStateBoard> boards;
  for (const std::string& name : names) {
    unsigned product = 0, device = 0;
    char rest[8] = {};
    // Only the image's own name: a board is emulated again on the image at pathFor's name.
    if (std::sscanf(name.c_str(), "eeprom-%4X-%u%7s", &product, &device, rest) == 3 && !std::strcmp(rest, ".bin") &&
        nTarnEmu::findBoardModel(product) &&
        nTarnEmu::tEEPROMImage::pathFor(directory, product, device) == directory + "/" + name)
      boards.push_back({product, device});
  }
  return boards;
}

std::unique_ptr<nTarnEmu::tEmulatedDevice> emulateStateBoard(const tStateBoard& board, const std::string& directory,
                                                             std::string& error) {
  nTarnEmu::tEmulatedDeviceOptions options;
  options.deviceNumber = board.deviceNumber;
  options.stateDirectory = directory;
  return nTarnEmu::tEmulatedDevice::create(board.productID, options, error);
}
}  // namespace nQVMHST100
