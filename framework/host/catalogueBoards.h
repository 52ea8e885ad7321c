#pragma once
// An emulated board of the catalogue by its model name: its emulator model and catalogue record, a
// board of that model brought up at a free device number (alone, or as a device the driver broker
// reaches), and the hardware configuration's entry while it runs.
#include <memory>
#include <string>

#include "emulator/tBoard.h"
#include "emulator/tEmulatedDevice.h"
#include "framework/host/brokerObjects.h"
#include "framework/host/statusText.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/routing/tDeviceTopographies.h"
#include "framework/routing/tSelectorBankRegisters.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"

namespace nQVMHST100 {
struct tDemoBoard {
  const nTarnEmu::tBoardModel* emulated = nullptr;
  const nQVTNR100::tBoardDescriptor* record = nullptr;  // null when the catalogue has no such board
};

// False with the reason in `text` when no emulated board is a `model`.
inline bool findDemoBoard(const std::string& model, tDemoBoard& found, std::string& text) {
  found.emulated = nTarnEmu::findBoardModelByName(model.c_str());
  if (!found.emulated) {
    text = "no emulated board is a " + model;
    return false;
  }
  nQVMDBG100::tStatus2 lookup;
  found.record = nQVTNR100::findBoard(found.emulated->productID, lookup);
  return true;
}

// The same, and false with the reason where the catalogue has no record of the board.
inline bool findCatalogueBoard(const std::string& model, tDemoBoard& found, std::string& text) {
  if (!findDemoBoard(model, found, text)) return false;
  if (!found.record) text = "the catalogue has no " + model;
  return found.record != nullptr;
}

// Null with the reason in `text` when the board cannot be brought up.
inline std::unique_ptr<nTarnEmu::tBoard> newDemoBoard(const tDemoBoard& b, const std::string& model, std::string& text) {
  std::string error;
  std::unique_ptr<nTarnEmu::tBoard> board =
      nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(b.emulated->productID, freeDeviceNumber()), error);
  if (!board) text = "cannot bring up an emulated " + model + ": " + error;
  return board;
}

// A board of that model brought up and in the hardware configuration as Dev1 with its registrar
// while `run`(board, text) runs; on success the text starts with the model.
template <class tRun>
bool runOnDemoDevice(const tDemoBoard& b, const std::string& model, std::string& text, tRun run) {
  std::unique_ptr<nTarnEmu::tBoard> board = newDemoBoard(b, model, text);
  if (!board) return false;
  nQVMDBG100::tStatus2 status;
  nQVMHWCF100::tDeviceConfiguration::addDevice(board->deviceGUID(), nQVPAL100::tWString(u"Dev1"), {}, status,
                                               b.record->channels->routableRegistrar);
  const bool ok = status.isNotFatal() && run(*board, text);
  if (status.isFatal()) text = "cannot enter " + model + ": " + statusText(status);
  nQVMHWCF100::tDeviceConfiguration::removeDevice(board->deviceGUID());
  if (ok) text = model + ": " + text;
  return ok;
}

// The same board as a device the driver broker reaches (its lower driver answers), as the library's
// physical-channel supplier needs it; its EEPROM image in `stateDirectory` (reopened where the
// directory holds one), or in memory where that is empty.
inline std::unique_ptr<nTarnEmu::tEmulatedDevice> newDemoDevice(const tDemoBoard& b, const std::string& model,
                                                                std::string& text,
                                                                const std::string& stateDirectory = {}) {
  nTarnEmu::tEmulatedDeviceOptions options;
  options.deviceNumber = freeDeviceNumber();
  options.stateDirectory = stateDirectory;
  std::string error;
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device = nTarnEmu::tEmulatedDevice::create(b.emulated->productID, options, error);
  if (!device) text = "cannot bring up an emulated " + model + ": " + error;
  return device;
}

// The selectors the board's timing chip sets: "a, b, c".
inline std::string selectorsSet(const nTarnEmu::tBoard& board) {
  std::string text;
  for (u32 s = 0; s < nQVMRU220::tSelectorBankRegisters::kSelectorEntries; ++s)
    if (board.selectorSetting(s)) text += (text.empty() ? "" : ", ") + std::to_string(s);
  return text;
}
}  // namespace nQVMHST100
