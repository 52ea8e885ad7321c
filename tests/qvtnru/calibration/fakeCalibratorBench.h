/*
 * The bench builds an emulated device, opens an EEPROM runtime manager on its GUID and then
 * registers itself as the supervisor's request observer. Each observed request is stored with the
 * current lengths of the fakes' lists, which lets a test place EEPROM traffic among caldac writes
 * although the two are recorded apart. Call initialize on a calibrator before using it, and keep
 * only one bench alive at a time, since the destructor clears the observer.
 */
#pragma once
// A board calibrator's collaborators as recording fakes (AI, AO and caldac managers) around the
// real measurement context and EEPROM runtime manager of an emulated board, with every EEPROM
// request its supervisor receives noted beside the caldac writes and bag codes made before it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emulator/tEmulatedDevice.h"
#include "framework/pal/clock.h"
#include "framework/supervisors/tTarnSeriesEEPROMSupervisor.h"
#include "qvtnru/calibration/tDACCalibrator.h"
#include "qvtnru/calibration/tTNBoardCalibrator.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "tests/helpers/tStartedLibrary.h"
#include "tests/qvtnru/calibration/calibrationFakes.h"

namespace nTestSupport {
// The counts are positions in the fakes' lists: caldacWrites 3 means that writes[0] to writes[2]
// came before this request and writes[3] after it.
struct tEEPROMRequest {
  u32 code;
  size_t caldacWrites;
  size_t bagCodes;
};

class tFakeCalibratorBench {
 public:
  static constexpr u32 kConstantWrite = 267;

  tFakeCalibratorBench(u32 productID, const nTarnEmu::tEEPROMContents& contents)
      : board(boardWithID(productID)), context(&ai, &ao, &caldacs, board) {
    nTarnEmu::tEmulatedDeviceOptions options;
    options.eeprom = contents;
    std::string error;
    device = nTarnEmu::tEmulatedDevice::create(productID, options, error);
    EXPECT_TRUE(device) << error;
    nQVMDBG100::tStatus2 s;
    eeprom = std::make_unique<nQVTNR100::tEEPROMRuntimeManager>("", device->board().deviceGUID(), productID, s);
    // Registered last, so requests made while the runtime manager is constructed are not in the
    // list.
    nQVTNR100::tTarnSeriesEEPROMSupervisor::setRequestObserver(&observe, this);
  }
  // Runs before the members are destroyed; otherwise a request made while eeprom goes away would
  // reach the requests vector, which is destroyed earlier.
  ~tFakeCalibratorBench() { nQVTNR100::tTarnSeriesEEPROMSupervisor::setRequestObserver(nullptr, nullptr); }
  tFakeCalibratorBench(const tFakeCalibratorBench&) = delete;
  tFakeCalibratorBench& operator=(const tFakeCalibratorBench&) = delete;

  static const nQVTNR100::tBoardDescriptor* boardWithID(u32 productID) {
    nQVMDBG100::tStatus2 s;
    return nQVTNR100::findBoard(productID, s);
  }
  void initialize(nQVTNR100::tTNBoardCalibrator& calibrator) {
    nQVMDBG100::tStatus2 s;
    calibrator.initialize(eeprom.get(), &caldacs, &ai, &ao, &context, board, s);
  }
  // The result repeats the one code, so its length tells how often the request was made.
  std::vector<u32> requestCodes(u32 code) const {
    std::vector<u32> out;
    for (const tEEPROMRequest& r : requests)
      if (r.code == code) out.push_back(r.code);
    return out;
  }
  std::vector<tEEPROMRequest> constantWrites() const {
    std::vector<tEEPROMRequest> out;
    for (const tEEPROMRequest& r : requests)
      if (r.code == kConstantWrite) out.push_back(r);
    return out;
  }

  // Declaration order matters: the board and the fakes must exist before context takes them, and
  // the device must outlast eeprom, which is opened on it.
  tStartedLibrary library;
  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock useClock{clock};
  const nQVTNR100::tBoardDescriptor* board;
  nCalibrationFakes::tFakeAI ai;
  nCalibrationFakes::tFakeAO ao;
  nCalibrationFakes::tFakeCaldacs caldacs;
  nQVTNR100::tDACCalibrator context;
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device;
  std::unique_ptr<nQVTNR100::tEEPROMRuntimeManager> eeprom;
  std::vector<tEEPROMRequest> requests;
  nQVMDBG100::tStatus2 status;

 private:
  static void observe(const nQVORB100::tGUID&, u32 code, u32, u32, void* context) {
    auto* self = static_cast<tFakeCalibratorBench*>(context);
    self->requests.push_back({code, self->caldacs.writes.size(), self->caldacs.bagCodes.size()});
  }
};
}  // namespace nTestSupport
