#pragma once
// The emulated board of a demo step: its model and catalogue record by the context's model name, and
// a board of that model brought up at a free device number.
#include <memory>
#include <string>

#include "emulator/tBoard.h"
#include "emulator/tEmulatedDevice.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/routing/tSelectorBankRegisters.h"
#include "framework/routing/tDeviceTopographies.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "tools/travex/demoSupport.h"
#include "tools/travex/statusText.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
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

// The same for a step that needs the board's topography: false with the reason in `text` when there
// is no such board; a board whose routable registrar names no topography marks the step skipped.
inline bool findDemoBoardWithTopography(tDemoContext& ctx, tDemoBoard& found, std::string& text) {
  if (!findDemoBoard(ctx.model(), found, text)) return false;
  if (!found.record) {
    text = "the catalogue has no " + ctx.model();
    return false;
  }
  const char* registrar = found.record->channels ? found.record->channels->routableRegistrar : "";
  if (!nQVMRU220::topographyClassForRegistrar(registrar))
    ctx.skipped = ctx.model() + "'s registrar " + registrar + " has no topography";
  return true;
}

// Null with the reason in `text` when the board cannot be brought up.
inline std::unique_ptr<nTarnEmu::tBoard> newDemoBoard(const tDemoBoard& b, const std::string& model, std::string& text) {
  std::string error;
  std::unique_ptr<nTarnEmu::tBoard> board =
      nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(b.emulated->productID, freeDeviceNumber()), error);
  if (!board) text = "cannot bring up an emulated " + model + ": " + error;
  return board;
}

// The demo board when `usable`(its record) holds, else an emulated `fallback`, with its model in
// `model`; false with the reason in `text` when there is no such board. A board whose routable
// registrar names no topography marks the step skipped.
template <class tUsable>
bool findRoutableDemoBoard(tDemoContext& ctx, tUsable usable, const char* fallback, tDemoBoard& found,
                           std::string& model, std::string& text) {
  model = ctx.model();
  if (!findDemoBoard(model, found, text)) return false;
  if (!found.record || !usable(*found.record)) {
    model = fallback;
    if (!findDemoBoard(model, found, text)) return false;
  }
  const char* registrar = found.record->channels ? found.record->channels->routableRegistrar : "";
  if (!nQVMRU220::topographyClassForRegistrar(registrar))
    ctx.skipped = model + "'s registrar " + registrar + " has no topography";
  return true;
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
// physical-channel supplier needs it.
inline std::unique_ptr<nTarnEmu::tEmulatedDevice> newDemoDevice(const tDemoBoard& b, const std::string& model,
                                                                std::string& text) {
  nTarnEmu::tEmulatedDeviceOptions options;
  options.deviceNumber = freeDeviceNumber();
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
}  // namespace nTravex
