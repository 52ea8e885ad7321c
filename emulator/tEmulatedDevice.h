#pragma once
// An emulated device as a host brings it up: the board, its EEPROM image (in the state directory,
// or in memory without one) and its lower driver attached to the driver broker.
#include <memory>
#include <optional>
#include <string>

#include "emulator/tBoard.h"
#include "emulator/tEEPROMImage.h"
#include "emulator/tLowerDriver.h"

namespace nTarnEmu {
struct tEmulatedDeviceOptions {
  u32 deviceNumber = 1;
  std::string stateDirectory;               // empty: the EEPROM image lives in memory only
  std::optional<tEEPROMContents> eeprom;    // a new image's contents; none: the board's factory ones
  tLowerDriverOptions driver;
  std::optional<tConverterErrors> adcErrors;  // none: the model's own
};

class tEmulatedDevice {
 public:
  // Null with a reason when the product ID is no emulated board or a part cannot be made.
  static std::unique_ptr<tEmulatedDevice> create(u32 productID, const tEmulatedDeviceOptions& options,
                                                 std::string& error);
  tBoard& board() { return *board_; }
  tEEPROMImage& eeprom() { return *eeprom_; }
  tLowerDriver& driver() { return *driver_; }

 private:
  tEmulatedDevice() = default;
  // Destroyed in reverse: the driver leaves the broker before its EEPROM and board go.
  std::unique_ptr<tBoard> board_;
  std::unique_ptr<tEEPROMImage> eeprom_;
  std::unique_ptr<tLowerDriver> driver_;
};
}  // namespace nTarnEmu
