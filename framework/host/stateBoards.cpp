/*
 * Takes the names of the EEPROM images in a directory as the register of its boards: each lookup
 * lists the directory afresh and works on that sorted list, with nothing cached between calls.
 * Entering a board only chooses its product and device number, so it must be emulated, which makes
 * its image, before another is entered, or both get the same number. Reading a board's record goes
 * through the same emulation as running it.
 */
#include "framework/host/stateBoards.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>

#include "emulator/tEEPROMImage.h"
#include "framework/supervisors/tTarnSeriesEEPROMLayout.h"

namespace nQVMHST100 {
namespace {
std::string devicesText(const std::vector<tStateBoard>& boards) {
  std::string text;
  // The last number is joined by "and", the others by commas: 1, 3 and 5, or 1 and 3 for two.
  for (std::size_t i = 0; i < boards.size(); ++i)
    text += (i == 0 ? "" : i + 1 == boards.size() ? " and " : ", ") + std::to_string(boards[i].deviceNumber);
  return text;
}

// kNone alone lets findOrEnterStateBoard enter a new board; kRefused covers a wrong model or
// several candidates, where a new board would hide the conflict.
enum class eFound { kOne, kNone, kRefused };

// The board `findStateBoard` looks for, or why there is none.
eFound find(const std::string& directory, std::optional<u32> device, std::string_view model,
            std::optional<tStateBoard>& found, std::string& error) {
  const std::vector<tStateBoard> all = boardsInStateDirectory(directory);
  std::vector<tStateBoard> matching;
  // With a device number the model plays no part in the match, so that a board of another model is
  // still found and can be named in the error below.
  for (const tStateBoard& b : all)
    if (device ? b.deviceNumber == *device : model.empty() || model == b.model().modelName) matching.push_back(b);
  // Images of two products may carry the same device number; the request is then refused even when
  // a model is given.
  if (matching.size() == 1) {
    if (device && !model.empty() && model != matching[0].model().modelName) {
      error = "device " + std::to_string(*device) + " of " + directory + " is a " + matching[0].model().modelName +
              ", not a " + std::string(model);
      return eFound::kRefused;
    }
    found = matching[0];
    return eFound::kOne;
  }
  if (device) {
    error = matching.empty() ? directory + " holds no device " + std::to_string(*device)
                             : "device " + std::to_string(*device) + " of " + directory + " has " +
                                   std::to_string(matching.size()) + " EEPROM images";
  } else if (model.empty()) {
    error = matching.empty() ? directory + " holds no board"
                             : directory + " holds " + std::to_string(matching.size()) + " boards: devices " +
                                   devicesText(matching);
  } else {
    error = matching.empty() ? directory + " holds no " + std::string(model)
                             : directory + " holds " + std::to_string(matching.size()) + " boards of the " +
                                   std::string(model) + ": devices " + devicesText(matching);
  }
  return matching.empty() ? eFound::kNone : eFound::kRefused;
}
}  // namespace

std::vector<tStateBoard> boardsInStateDirectory(const std::string& directory) {
  std::vector<tStateBoard> boards;
  if (DIR* d = ::opendir(directory.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      // Only the names the emulator gives its images: no other spelling of the same numbers.
      unsigned product = 0, device = 0;
      // sscanf also returns 2 for lower-case digits, leading zeros or a wrong ending, as in
      // eeprom-7180-3.bak, so the path is rebuilt from the numbers and compared. The model check
      // is what lets tStateBoard::model() dereference its result unchecked.
      if (std::sscanf(e->d_name, "eeprom-%4X-%u.bin", &product, &device) == 2 && device != 0 &&
          nTarnEmu::tEEPROMImage::pathFor(directory, product, device) == directory + "/" + e->d_name &&
          nTarnEmu::findBoardModel(product))
        boards.push_back({product, device});
    }
    ::closedir(d);
  }
  // readdir gives no particular order, while nextStateDeviceNumber needs ascending device numbers.
  std::sort(boards.begin(), boards.end(), [](const tStateBoard& a, const tStateBoard& b) {
    return a.deviceNumber != b.deviceNumber ? a.deviceNumber < b.deviceNumber : a.productID < b.productID;
  });
  return boards;
}

u32 nextStateDeviceNumber(const std::string& directory) {
  // Finds the first gap in one pass: for devices 1, 2 and 4 it goes to 2, then 3, and stays there
  // at 4. A number held twice is passed over, as next has already moved beyond it.
  u32 next = 1;
  for (const tStateBoard& b : boardsInStateDirectory(directory))  // in device order
    if (b.deviceNumber == next) ++next;
  return next;
}

std::optional<tStateBoard> findStateBoard(const std::string& directory, std::optional<u32> device,
                                          std::string_view model, std::string& error) {
  std::optional<tStateBoard> found;
  find(directory, device, model, found, error);
  return found;
}

std::optional<tStateBoard> findOrEnterStateBoard(const std::string& directory, std::optional<u32> device,
                                                 std::string_view model, std::string& error) {
  std::optional<tStateBoard> found;
  // A board found, a refusal and a missing device number all end here, the last two with the error
  // find set.
  if (find(directory, device, model, found, error) != eFound::kNone || device) return found;
  const nTarnEmu::tBoardModel* emulated = nTarnEmu::findBoardModelByName(std::string(model).c_str());
  if (!emulated) {
    error = "no emulated board is a " + std::string(model);
    return std::nullopt;
  }
  // Drops the message find left about the directory holding no such board, since this is now a
  // success.
  error.clear();
  return tStateBoard{emulated->productID, nextStateDeviceNumber(directory)};
}

std::optional<tStateBoardRecord> readStateBoard(const tStateBoard& board, const std::string& directory,
                                                std::string& error) {
  using tLayout = nQVTNR100::tTarnSeriesEEPROMLayout;
  const std::unique_ptr<nTarnEmu::tEmulatedDevice> device = emulateStateBoard(board, directory, error);
  if (!device) return std::nullopt;
  const std::vector<u8> bytes = device->eeprom().contents();
  // Reads a little-endian field of up to 8 bytes: the bytes 10 27 (hex) give 0x2710, or 10000.
  // Bytes beyond the end of the image count as zero.
  const auto at = [&](u32 address, u32 width) {
    u64 value = 0;
    for (u32 i = 0; i < width && address + i < bytes.size(); ++i) value |= u64{bytes[address + i]} << (8 * i);
    return value;
  };
  tStateBoardRecord record{board, device->board().deviceGUID(), device->eeprom().infoField(tLayout::kFieldLayoutLevel),
                           std::nullopt, std::nullopt, {}};
  // The layout level decides which fields are filled: the times stay empty on the old layout, and
  // the date stays all zeros on the new one.
  if (record.layoutLevel >= tLayout::kNewLayoutLevel) {
    record.selfCalibrated = at(tLayout::kSelfCalibrationTime, 8);
    record.externalCalibrated = at(tLayout::kExternalCalibrationTime, 8);
  } else {
    for (u32 i = 0; i < 3; ++i) record.oldLayoutDate[i] = device->eeprom().infoField(tLayout::kFieldYear + i);
  }
  return record;
}

std::unique_ptr<nTarnEmu::tEmulatedDevice> emulateStateBoard(const tStateBoard& board, const std::string& directory,
                                                             std::string& error,
                                                             const std::optional<nTarnEmu::tEEPROMContents>& contents) {
  nTarnEmu::tEmulatedDeviceOptions options;
  options.deviceNumber = board.deviceNumber;
  options.stateDirectory = directory;
  options.eeprom = contents;
  return nTarnEmu::tEmulatedDevice::create(board.productID, options, error);
}
}  // namespace nQVMHST100
