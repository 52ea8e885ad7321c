#pragma once
// A device's calibration as the framework reaches it: the library's device client, created by name
// on a proxy of the device on its host (empty: this one), checked against the device's EEPROM, and
// the calibration manager it hands out (the local manager for a device of this host, the remoting
// one for another's). The constants come from the library's exported readEEPROM.
#include <string>
#include <vector>

#include "framework/cal/iCalibrationManager.h"
#include "framework/host/tLibrary.h"
#include "framework/mrl/iDriverClient.h"

namespace nQVMHST100 {
// The calibrator class of a board that the loaded library does not register; null when it does
// (or the catalogue has no such board, which the device client reports).
const char* unbuiltCalibrator(u32 productID);

// What a board stores of its last self- or external calibration.
struct tStoredCalibration {
  u64 seconds = 0;              // since 1904
  bool hasTemperature = false;  // false: the board has no temperature sensor
  f64 celsius = 0.0;
};

class tCalibrationClient {
 public:
  tCalibrationClient() = default;
  tCalibrationClient(const tCalibrationClient&) = delete;
  tCalibrationClient& operator=(const tCalibrationClient&) = delete;
  ~tCalibrationClient();

  void open(const nQVORB100::tGUID& device, const std::string& host, nQVMDBG100::tStatus2& status);
  // Null until open succeeds.
  nQVCAL100::iCalibrationManager* manager() const { return manager_; }

  void selfCalibrate(nQVMDBG100::tStatus2& status);
  // A session opened with `password`, one calibration against `volts` on the reference terminals
  // for the board's calibration manager code, and the session closed: recorded, or cancelled when
  // the calibration failed.
  void externalCalibrate(const std::u16string& password, f64 volts, u32 productID, nQVMDBG100::tStatus2& status);
  // The time and temperature of the last calibration of that kind; -200338 of a board without a
  // temperature sensor is no failure.
  tStoredCalibration stored(bool external, nQVMDBG100::tStatus2& status);

 private:
  nQVMRL120::iDriverClient* client_ = nullptr;
  nQVCAL100::iCalibrationManagerBroker* broker_ = nullptr;
  nQVCAL100::iCalibrationManager* manager_ = nullptr;
};

// The calibration constants `first` to `last` of the working set (or the external set) of the
// device the hardware configuration names `deviceName`, read byte by byte through the library's
// exported readEEPROM (which gives 0 for a byte it cannot read).
std::vector<u16> readEEPROMConstants(const tLibrary& library, const std::string& deviceName, bool external, u32 first,
                                     u32 last);
}  // namespace nQVMHST100
