#include "tools/travex/calibrationTarget.h"

#include <cstdio>

#include "framework/host/statusText.h"

namespace nTravex {
int tCalibrationTarget::open(const char* command, const nQVMHST100::tStateBoard& board, const std::string& directory) {
  std::string failure;
  if (!bench.open(board, directory, failure)) {
    std::fprintf(stderr, "travex %s: %s\n", command, failure.c_str());
    return 1;
  }
  nQVMDBG100::tStatus2 status;
  client.open(bench.guid(), "", status);
  return nQVMHST100::reportStatus(command, boardName(bench) + ": the device client's calibration manager", status);
}

std::string boardName(const nQVMHST100::tCalibrationBench& bench) {
  return std::string(bench.model().modelName) + " device " + std::to_string(bench.deviceNumber());
}
}  // namespace nTravex
