#pragma once
// What a calibration of the host acts on (travex calibrate, travex calinfo, the demo's calibration
// steps): a board of a state directory, emulated here, and the library's calibration manager that
// reaches it through the device client. The runtime the client uses is chosen in open() alone.
#include <string>

#include "framework/host/stateBoards.h"
#include "framework/host/tCalibrationBench.h"
#include "framework/host/tCalibrationClient.h"

namespace nTravex {
class tCalibrationTarget {
 public:
  // `board` of `directory` and its calibration manager; false with what failed in `failure`, and
  // where the library refused, its status in `status`.
  bool open(const nQVMHST100::tStateBoard& board, const std::string& directory, std::string& failure,
            nQVMDBG100::tStatus2& status);
  // The same for a command: 0, or after the command's one line on standard error its exit code.
  int open(const char* command, const nQVMHST100::tStateBoard& board, const std::string& directory);

  nQVMHST100::tCalibrationBench bench;
  nQVMHST100::tCalibrationClient client;
};

// "PCI-7566T device 1".
std::string boardName(const nQVMHST100::tCalibrationBench& bench);
}  // namespace nTravex
