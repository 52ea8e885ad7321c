#pragma once
// What a host does for the emulated boards it serves to other hosts, for as long as it serves them:
// each board in the hardware configuration (as DevN, its device number) with its routable
// registrar, its acquisition engine wired from that registrar's topography (and run on the real
// clock when the host keeps to it), and the kernel companion serving the boards' DMA rings and interrupts. A remote task's
// primitives then run on the boards as a local task's do.
#include <memory>
#include <string>
#include <vector>

#include "emulator/tAcquisitionEngineThread.h"
#include "emulator/tKernelCompanion.h"

namespace nQVMHST100 {
class tServedBoards {
 public:
  // `realClock`: the platform clock is the real one, which the engines keep to.
  explicit tServedBoards(bool realClock);
  ~tServedBoards();
  tServedBoards(const tServedBoards&) = delete;
  tServedBoards& operator=(const tServedBoards&) = delete;

  // False with the reason when the board cannot be entered into the hardware configuration.
  bool add(nTarnEmu::tBoard& board, std::string& failure);

 private:
  bool realClock_;
  std::unique_ptr<nTarnEmu::tKernelCompanion> companion_;
  std::vector<nTarnEmu::tBoard*> boards_;
  std::vector<std::unique_ptr<nTarnEmu::tAcquisitionEngineThread>> engines_;
};
}  // namespace nQVMHST100
