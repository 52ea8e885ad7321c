/*
 * Builds an emulated device in dependency order: the board first, then the EEPROM image, whose
 * default contents come from that board's model, then the lower driver, which takes both; a step
 * that fails ends create() with null, and the parts already made go with the unfinished device.
 */
#include "emulator/tEmulatedDevice.h"

namespace nTarnEmu {
std::unique_ptr<tEmulatedDevice> tEmulatedDevice::create(u32 productID, const tEmulatedDeviceOptions& options,
                                                         std::string& error) {
  std::unique_ptr<tEmulatedDevice> device(new tEmulatedDevice());
  tBoardOptions boardOptions = tBoardOptions::forProduct(productID, options.deviceNumber);
  if (options.adcErrors) boardOptions.adcErrors = *options.adcErrors;
  device->board_ = tBoard::create(boardOptions, error);
  if (!device->board_) return nullptr;
  const std::string path = options.stateDirectory.empty()
                               ? std::string()
                               : tEEPROMImage::pathFor(options.stateDirectory, productID, options.deviceNumber);
  // forBoard() runs even when the options bring contents, since value_or() takes its argument
  // already evaluated.
  device->eeprom_ =
      tEEPROMImage::open(path, options.eeprom.value_or(tEEPROMContents::forBoard(device->board_->model())), error);
  if (!device->eeprom_) return nullptr;
  device->driver_ = tLowerDriver::create(*device->board_, device->eeprom_.get(), options.driver, error);
  if (!device->driver_) return nullptr;
  return device;
}
}  // namespace nTarnEmu
