// Self-calibrates an emulated board whose EEPROM image lives in a state directory: the board the
// directory holds is reopened from its image (a new MODEL where it holds none) on the setup layer's
// calibration bench, and the runtime's calibration manager runs its self-calibration. It prints the
// board's name, then the working calibration constants (caldacs 20 to 55) a line each; they stay
// in the image, where the next run starts from them.
#include <cstdio>
#include <string>
#include <vector>

#include "emulator/tCalibrationCircuit.h"
#include "framework/host/stateBoards.h"
#include "framework/host/statusText.h"
#include "framework/host/tCalibrationBench.h"
#include "framework/host/tCalibrationClient.h"
#include "framework/host/tLibrary.h"
#include "framework/host/tStateLock.h"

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
  // The board on its image: mis-calibrated as it left the factory, its caldacs at the constants of
  // its image; the calibration's settle waits pass on a virtual clock, started at the wall-clock time.
  nQVMHST100::tCalibrationBench bench;
  if (!bench.open(boards[0], directory, failure)) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
  }
  std::printf("%s in %s\n", bench.model().modelName, directory.c_str());

  // The runtime's calibration manager, as the device client of the board hands it out.
  nQVMDBG100::tStatus2 status;
  nQVMHST100::tCalibrationClient client;
  client.open(bench.guid(), "", status);
  bench.run([&] { client.selfCalibrate(status); }, [](std::size_t, bool) {});
  if (status.isFatal()) {
    std::fprintf(stderr, "self-calibration failed: %s\n", nQVMHST100::statusText(status).c_str());
    return 1;
  }
  const std::vector<u16> constants = bench.constants();
  for (std::size_t i = 0; i < constants.size(); ++i)
    std::printf("caldac %zu\t%u\n", nTarnEmu::tCalibrationCircuit::kFirstCaldac + i, constants[i]);
  return 0;
}
