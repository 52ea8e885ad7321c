// travex serve: the owning host's side of remote runtimes (tasks and calibration). The boards of a
// state directory are those whose EEPROM images (eeprom-PRODUCT-DEVICE.bin) it holds, or the default
// board when it holds none; they are emulated here, with the library loaded, and served through the
// runtime server on STATE/remote/runtime.sock until SIGINT or SIGTERM, remote tasks running on them as
// local ones do. With --virtual-clock the platform's sleeps (a calibration's settle times) pass at
// once on a virtual clock that starts at the wall-clock time.
#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "emulator/tEEPROMImage.h"
#include "framework/host/stateBoards.h"
#include "framework/host/statusText.h"
#include "framework/host/tCalibrationBench.h"
#include "framework/host/tLibrary.h"
#include "framework/host/tServedBoards.h"
#include "framework/host/tStateLock.h"
#include "framework/mrl/tRuntimeServer.h"
#include "framework/pal/clock.h"
#include "tools/travex/commands.h"
#include "tools/travex/guidText.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/stateDirectory.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
namespace {
nQVMRL110::tRuntimeServer* gServer = nullptr;
void onSignal(int) {
  if (gServer) gServer->stop();
}

std::string basename(const std::string& path) { return path.substr(path.rfind('/') + 1); }
}  // namespace

int runServe(const tArgs& args) {
  std::string state;
  bool virtualClock = false;
  if (!readOptions("serve", args, {{"--state", &state}, {"--virtual-clock", nullptr, &virtualClock}})) return 2;
  if (state.empty()) {
    std::fprintf(stderr, "travex serve: --state DIR is required\n");
    return 2;
  }
  tStateLock lock;
  if (const int refused = holdStateDirectory(lock, "serve", state)) return refused;
  nQVPAL100::tVirtualClock clock;
  clock.setOrigin(nQVPAL100::realClock().absoluteTime());
  const nQVPAL100::tScopedClock use(virtualClock ? static_cast<nQVPAL100::iClock&>(clock) : nQVPAL100::realClock());
  tLibrary lib;
  if (!lib.load()) {
    std::fprintf(stderr, "travex serve: %s\n", lib.failure().c_str());
    return 1;
  }
  std::vector<tStateBoard> boards = boardsInStateDirectory(state);
  if (boards.empty()) boards.push_back(tDemoContext().stateBoard());
  // Images of one device number (left by hosts that numbered every board 1) cannot all be served.
  for (std::size_t i = 1; i < boards.size(); ++i)
    if (boards[i].deviceNumber == boards[i - 1].deviceNumber) {
      const u32 n = boards[i].deviceNumber;
      const std::string first = basename(nTarnEmu::tEEPROMImage::pathFor(state, boards[i - 1].productID, n));
      const std::string second = basename(nTarnEmu::tEEPROMImage::pathFor(state, boards[i].productID, n));
      std::fprintf(stderr,
                   "travex serve: device %u of %s has two EEPROM images, %s and %s: rename one to a device number "
                   "that no image holds\n",
                   n, state.c_str(), first.c_str(), second.c_str());
      return 1;
    }
  std::vector<std::unique_ptr<nTarnEmu::tEmulatedDevice>> devices;
  for (const tStateBoard& b : boards) {
    std::string error;
    auto device = emulateStateBoard(b, state, error);
    if (!device) {
      std::fprintf(stderr, "travex serve: cannot emulate board 0x%04X device %u: %s\n", b.productID, b.deviceNumber,
                   error.c_str());
      return 1;
    }
    setUpCalibrationCircuit(*device);
    std::printf("serving %s (0x%04X) device %u %s\n", device->board().model().modelName, b.productID, b.deviceNumber,
                guidText(device->board().deviceGUID()).c_str());
    devices.push_back(std::move(device));
  }
  tServedBoards served(!virtualClock);
  for (const auto& device : devices) {
    std::string error;
    if (!served.add(device->board(), error)) {
      std::fprintf(stderr, "travex serve: cannot serve device %u: %s\n", device->board().deviceNumber(), error.c_str());
      return 1;
    }
  }

  nQVMRL110::tRuntimeServer server;
  server.setServedOutputs(&served);
  nQVMDBG100::tStatus2 status;
  server.open((state + "/remote").c_str(), status);
  if (status.isFatal()) {
    std::fprintf(stderr, "travex serve: cannot listen in %s/remote: %s (%s)\n", state.c_str(), server.reason().c_str(),
                 statusText(status).c_str());
    return 1;
  }
  gServer = &server;
  struct sigaction action {};
  action.sa_handler = &onSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  std::printf("ready: listening on %s\n", server.socketPath().c_str());
  std::fflush(stdout);
  server.run(status);
  gServer = nullptr;
  std::printf("stopped\n");
  return status.isFatal() ? 1 : 0;
}
}  // namespace nTravex
