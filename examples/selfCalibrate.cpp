// Self-calibrates an emulated board whose EEPROM image lives in a state directory: the board the
// directory holds is reopened from its image (a new MODEL where it holds none), left the factory
// mis-calibrated, and the runtime's calibration manager runs its self-calibration. It prints the
// board's name, then the working calibration constants (caldacs 20 to 55) a line each; they stay
// in the image for the next run.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "emulator/tCalibrationCircuit.h"
#include "framework/cal/iCalibrationManager.h"
#include "framework/host/brokerObjects.h"
#include "framework/host/stateBoards.h"
#include "framework/host/statusText.h"
#include "framework/host/tLibrary.h"
#include "framework/host/tStateLock.h"
#include "framework/mrl/tDriverProxy.h"
#include "framework/pal/clock.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: selfCalibrate STATE_DIRECTORY [MODEL]\n");
    return 2;
  }
  const std::string directory = argv[1];
  const char* modelName = argc > 2 ? argv[2] : "PCI-7566T";

  nQVMHST100::tStateLock lock;
  std::string failure;
  if (lock.acquire(directory, failure) != nQVMHST100::tStateLock::eResult::kHeld) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
  }
  nQVMHST100::tLibrary runtime;
  if (!runtime.load()) {
    std::fprintf(stderr, "cannot load %s: %s\n", runtime.path().c_str(), runtime.error().c_str());
    return 1;
  }
  std::vector<nQVMHST100::tStateBoard> boards = nQVMHST100::boardsInStateDirectory(directory);
  if (boards.empty()) {
    const nTarnEmu::tBoardModel* model = nTarnEmu::findBoardModelByName(modelName);
    if (!model) {
      std::fprintf(stderr, "no emulated board is a %s\n", modelName);
      return 1;
    }
    boards.push_back({model->productID, 1});
  }
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device = nQVMHST100::emulateStateBoard(boards[0], directory, failure);
  if (!device) {
    std::fprintf(stderr, "cannot emulate the board: %s\n", failure.c_str());
    return 1;
  }
  std::printf("%s in %s\n", device->board().model().modelName, directory.c_str());
  device->board().calibration().applyFactoryErrors();

  // The settle waits of the calibration pass on a virtual clock, started at the wall-clock time.
  nQVPAL100::tVirtualClock clock;
  clock.setOrigin(nQVPAL100::realClock().absoluteTime());
  nQVPAL100::tScopedClock useClock(clock);

  nQVMDBG100::tStatus2 status;
  nQVMRL120::tDriverProxy proxy(device->board().deviceGUID(), nullptr, status);
  auto* manager = nQVMHST100::newObjectAs<nQVCAL110::iCalibrationManager>(
      "nQVTNR100::tTarnSeriesCalibrationManager", status);
  if (manager) manager->attach(proxy, status);
  if (manager) manager->selfCalibrate(status);
  nQVMRL100::deleteThroughClass(manager);
  if (status.isFatal()) {
    std::fprintf(stderr, "self-calibration failed: %s\n", nQVMHST100::statusText(status).c_str());
    return 1;
  }
  for (u32 k = nTarnEmu::tCalibrationCircuit::kFirstCaldac; k <= nTarnEmu::tCalibrationCircuit::kLastCaldac; ++k)
    std::printf("caldac %u\t%u\n", k, device->eeprom().workingConstant(k));
  return 0;
}
