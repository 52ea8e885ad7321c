#pragma once
// The emulated boards of a state directory: those whose EEPROM images (eeprom-PRODUCT-DEVICE.bin,
// PRODUCT in four hex digits) it holds, each emulated again on its image at its device number. A
// board entered into the directory takes the lowest device number no image there holds, and keeps
// it: the image's name is the record of it.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/tEmulatedDevice.h"

namespace nQVMHST100 {
struct tStateBoard {
  u32 productID;
  u32 deviceNumber;

  // The emulator's model of the board (the directory holds only boards of emulated models).
  const nTarnEmu::tBoardModel& model() const { return *nTarnEmu::findBoardModel(productID); }
  // Its name in the configuration store and the hardware configuration: "Dev" and its number.
  std::u16string deviceName() const {
    const std::string text = "Dev" + std::to_string(deviceNumber);
    return std::u16string(text.begin(), text.end());
  }
};

// The boards of emulated models whose images `directory` holds, by device number (then product).
std::vector<tStateBoard> boardsInStateDirectory(const std::string& directory);
// The device number the next board entered into `directory` takes.
u32 nextStateDeviceNumber(const std::string& directory);

// A board of `directory`: device number `device` (of model `model`, where that is not empty), or
// without a number the one board of `model` there (without a model: the one board there). None
// with the reason in `error` ("DIR holds no device 3", "DIR holds 2 boards of the PCI-7566T:
// devices 1 and 3") where there is no such board or more than one.
std::optional<tStateBoard> findStateBoard(const std::string& directory, std::optional<u32> device,
                                          std::string_view model, std::string& error);
// As findStateBoard, but a model that the directory holds no board of (and no `device` is asked
// for) is entered as a new board at the next device number; its image is made when it is first
// emulated.
std::optional<tStateBoard> findOrEnterStateBoard(const std::string& directory, std::optional<u32> device,
                                                 std::string_view model, std::string& error);

// What a board's EEPROM image says of it, with its GUID: its calibration times in whole seconds
// since 1904 (UTC), or on the old layout, which has no times, its one calibration date.
struct tStateBoardRecord {
  tStateBoard board;
  nQVORB100::tGUID guid;
  u32 layoutLevel;
  std::optional<u64> selfCalibrated, externalCalibrated;
  std::array<u32, 3> oldLayoutDate;  // year, month, day
};
// The record of `board` of `directory`, read from its image; none with the reason in `error`.
std::optional<tStateBoardRecord> readStateBoard(const tStateBoard& board, const std::string& directory,
                                                std::string& error);

// `board` emulated on its image in `directory` (a new image of `contents`, or the model's factory
// contents, where the directory holds none); null with the reason in `error`.
std::unique_ptr<nTarnEmu::tEmulatedDevice> emulateStateBoard(
    const tStateBoard& board, const std::string& directory, std::string& error,
    const std::optional<nTarnEmu::tEEPROMContents>& contents = std::nullopt);
}  // namespace nQVMHST100
