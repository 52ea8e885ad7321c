#include "framework/host/tServedBoards.h"

#include "emulator/tBoard.h"
#include "framework/host/boardChannels.h"
#include "framework/host/statusText.h"
#include "framework/host/tEngineWiring.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"

namespace nQVMHST100 {
tServedBoards::tServedBoards(bool realClock) : realClock_(realClock), companion_(std::make_unique<nTarnEmu::tKernelCompanion>()) {}

tServedBoards::~tServedBoards() {
  engines_.clear();
  for (nTarnEmu::tBoard* board : boards_) {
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
  if (status.isFatal()) {
    failure = "cannot enter it into the hardware configuration: " + statusText(status);
    return false;
  }
  boards_.push_back(&board);
  companion_->addBoard(board);
  installEngineRouting(board, board.deviceGUID());
  if (realClock_) engines_.push_back(std::make_unique<nTarnEmu::tAcquisitionEngineThread>(board));
  return true;
}
}  // namespace nQVMHST100
