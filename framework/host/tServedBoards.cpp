/*
 * Sets up each emulated board for serving and keeps a log of its DAC writes until a client takes
 * them. add enters the board into the configuration, connects it to the companion and its engine
 * routing, and hooks its DAC writes; the destructor undoes the entry, the companion and the hook.
 * boards_ and dacWrites_ run in parallel, so an index found in one is used in the other.
 */
#include "framework/host/tServedBoards.h"

#include "emulator/tBoard.h"
#include "emulator/tCalibrationCircuit.h"
#include "framework/host/boardChannels.h"
#include "framework/host/statusText.h"
#include "framework/host/tEngineWiring.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"

namespace nQVMHST100 {
tServedBoards::tServedBoards(bool realClock) : realClock_(realClock), companion_(std::make_unique<nTarnEmu::tKernelCompanion>()) {}

tServedBoards::~tServedBoards() {
  // The engines refer to the boards, so they go first, before the boards are unhooked and removed.
  updateEngines_.clear();
  engines_.clear();
  for (nTarnEmu::tBoard* board : boards_) {
    // The hook points into dacWrites_, which is destroyed after this body.
    board->setDACWriteHook(nullptr);
    companion_->removeBoard(*board);
    nQVMHWCF100::tDeviceConfiguration::removeDevice(board->deviceGUID());
  }
}

bool tServedBoards::add(nTarnEmu::tBoard& board, std::string& failure) {
  nQVMDBG100::tStatus2 status;
  const nQVTNR100::tBoardDescriptor* record = nQVTNR100::findBoard(board.model().productID, status);
  const std::string name = "Dev" + std::to_string(board.deviceNumber());
  const std::u16string identifier(name.begin(), name.end());
  if (record) enterBoardDevice(board.deviceGUID(), identifier.c_str(), *record, status);
  // A fatal status from the lookup or the entry ends here, before the board is listed, so the
  // destructor does not touch it.
  if (status.isFatal()) {
    failure = "cannot enter it into the hardware configuration: " + statusText(status);
    return false;
  }
  boards_.push_back(&board);
  companion_->addBoard(board);
  installEngineRouting(board, board.deviceGUID());
  auto writes = std::make_unique<tDACWrites>();
  const u16 mask = static_cast<u16>((1u << board.model().dacBits) - 1u);
  // The raw log pointer stays valid when `writes` is moved into dacWrites_, since only the owning
  // pointer moves, not the log.
  board.setDACWriteHook([&board, mask, log = writes.get()](const nTarnEmu::tDACWrite& w) {
    const f64 volts = board.calibration().aoVolts(w.dac, w.code, board.dacErrors(w.dac));
    std::lock_guard<std::mutex> guard(log->lock);
    // At 262144 entries new writes are discarded and the oldest stay, until a take empties the
    // log.
    if (log->writes.size() < kDACWriteLimit)
      log->writes.push_back({w.dac, static_cast<u32>(w.code & mask), w.update, w.time, volts});
  });
  dacWrites_.push_back(std::move(writes));
  if (realClock_) {
    engines_.push_back(std::make_unique<nTarnEmu::tAcquisitionEngineThread>(board));
    updateEngines_.push_back(std::make_unique<nTarnEmu::tUpdateEngineThread>(board));
  }
  return true;
}

bool tServedBoards::takeDACWrites(const nQVORB100::tGUID& device, std::vector<nQVMRL110::tServedDACWrite>& writes,
                                  nQVMRL110::tServedEngineState& state) {
  // The caller's list is emptied even when no board matches, and the swap below then leaves the
  // log empty.
  writes.clear();
  for (std::size_t i = 0; i < boards_.size(); ++i) {
    if (!(boards_[i]->deviceGUID() == device)) continue;
    // The engine's state first: the board is taken before the log, as the hook takes them.
    const nTarnEmu::tBoard::tUpdateEngineState engine = boards_[i]->updateEngineState();
    state = {engine.running, engine.underflow, engine.updates};
    std::lock_guard<std::mutex> guard(dacWrites_[i]->lock);
    writes.swap(dacWrites_[i]->writes);
    return true;
  }
  return false;
}
}  // namespace nQVMHST100
