/*
 * Opens a board's bench and then the library's calibration client on the bench's GUID, so the
 * bench has to come first. The command overload wraps the other and turns its failure into a
 * message and an exit code.
 */
#include "tools/travex/calibrationTarget.h"

#include <cstdio>

#include "framework/host/statusText.h"

namespace nTravex {
bool tCalibrationTarget::open(const nQVMHST100::tStateBoard& board, const std::string& directory,
                              std::string& failure, nQVMDBG100::tStatus2& status) {
  if (!bench.open(board, directory, failure)) return false;
  client.open(bench.guid(), "", status);
  if (status.isFatal()) failure = boardName(bench) + ": the device client's calibration manager";
  return status.isNotFatal();
}

int tCalibrationTarget::open(const char* command, const nQVMHST100::tStateBoard& board, const std::string& directory) {
  std::string failure;
  nQVMDBG100::tStatus2 status;
  if (open(board, directory, failure, status)) return 0;
  // A fatal status means the library refused; without one the bench failed and only the text
  // explains why, so it is printed here.
  if (status.isFatal()) return nQVMHST100::reportStatus(command, failure, status);
  std::fprintf(stderr, "travex %s: %s\n", command, failure.c_str());
  return 1;
}

std::string boardName(const nQVMHST100::tCalibrationBench& bench) {
  return std::string(bench.model().modelName) + " device " + std::to_string(bench.deviceNumber());
}
}  // namespace nTravex
