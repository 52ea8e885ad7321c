#pragma once
// Where the calibration managers get their AI, AO and caldac runtime managers. The library builds
// its own; a test may put another source in place for the process.
#include "framework/mrl/tDriverProxy.h"
#include "framework/orb/tGUID.h"
#include "qvtnru/calibration/iAIRuntimeManager.h"
#include "qvtnru/calibration/iAORuntimeManager.h"
#include "qvtnru/calibration/iCaldacRuntimeManager.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNR100 {
class iCalibrationRuntimes {
 public:
  virtual ~iCalibrationRuntimes() = default;
  // Each returns an object its caller owns and deletes, or null with the status that says why.
  virtual iAIRuntimeManager* newAIManager(nQVMRL120::tDriverProxy& proxy, const tBoardDescriptor* board,
                                          nQVMDBG100::tStatus2& status) = 0;
  virtual iCaldacRuntimeManager* newCaldacManager(const char* host, const nQVORB100::tGUID& device,
                                                  nQVMDBG100::tStatus2& status) = 0;
  virtual iAORuntimeManager* newAOManager(const char* host, const nQVORB100::tGUID& device,
                                          const tBoardDescriptor* board, nQVMDBG100::tStatus2& status) = 0;
};

iCalibrationRuntimes& calibrationRuntimes();
// Null puts the library's own back.
void setCalibrationRuntimes(iCalibrationRuntimes* runtimes);
}  // namespace nQVTNR100
