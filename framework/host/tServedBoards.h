#pragma once
// What a host does for the emulated boards it serves to other hosts, for as long as it serves them:
// each board in the hardware configuration (as DevN, its device number) with its routable
// registrar, its acquisition and update engines wired from that registrar's topography (and run on
// the real clock when the host keeps to it), what its DACs receive kept for the clients that ask
// (iServedOutputs), and the kernel companion serving the boards' DMA rings and interrupts. A remote task's
// primitives then run on the boards as a local task's do.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/tAcquisitionEngineThread.h"
#include "emulator/tKernelCompanion.h"
#include "emulator/tUpdateEngineThread.h"
#include "framework/mrl/iServedOutputs.h"

namespace nQVMHST100 {
class tServedBoards final : public nQVMRL110::iServedOutputs {
 public:
  // `realClock`: the platform clock is the real one, which the engines keep to.
  explicit tServedBoards(bool realClock);
  ~tServedBoards();
  tServedBoards(const tServedBoards&) = delete;
  tServedBoards& operator=(const tServedBoards&) = delete;

  // False with the reason when the board cannot be entered into the hardware configuration.
  bool add(nTarnEmu::tBoard& board, std::string& failure);

  bool takeDACWrites(const nQVORB100::tGUID& device, std::vector<nQVMRL110::tServedDACWrite>& writes,
                     nQVMRL110::tServedEngineState& state) override;

  // The DAC writes a board keeps until they are taken; later ones are dropped.
  static constexpr std::size_t kDACWriteLimit = std::size_t{1} << 18;

 private:
  struct tDACWrites {
    std::mutex lock;  // taken with the board held
    std::vector<nQVMRL110::tServedDACWrite> writes;
  };
  bool realClock_;
  std::unique_ptr<nTarnEmu::tKernelCompanion> companion_;
  std::vector<nTarnEmu::tBoard*> boards_;
  std::vector<std::unique_ptr<tDACWrites>> dacWrites_;  // of boards_
  std::vector<std::unique_ptr<nTarnEmu::tAcquisitionEngineThread>> engines_;
  std::vector<std::unique_ptr<nTarnEmu::tUpdateEngineThread>> updateEngines_;
};
}  // namespace nQVMHST100
