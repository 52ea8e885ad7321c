#pragma once
// The emulated boards of a state directory: those whose EEPROM images (eeprom-PRODUCT-DEVICE.bin,
// PRODUCT in four hex digits) it holds, each emulated again on its image.
#include <memory>
#include <string>
#include <vector>

#include "emulator/tEmulatedDevice.h"

namespace nQVMHST100 {
struct tStateBoard {
  u32 productID;
  u32 deviceNumber;
};

// The boards of emulated models whose images `directory` holds, in name order.
std::vector<tStateBoard> boardsInStateDirectory(const std::string& directory);
// `board` emulated on its image in `directory` (a new image where the directory holds none); null
// with the reason in `error`.
std::unique_ptr<nTarnEmu::tEmulatedDevice> emulateStateBoard(const tStateBoard& board, const std::string& directory,
                                                             std::string& error);
}  // namespace nQVMHST100
