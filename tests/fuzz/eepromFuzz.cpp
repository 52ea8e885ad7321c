// Fuzzes the EEPROM's contents as the library reads them through the framework's EEPROM
// supervisor: an emulated board's image takes the input's bytes (see eepromFuzz.h), then the
// device initializer checks the EEPROM (marker bytes, layout level, the old layout's upgrade) and a
// calibration manager reads what it reads: both calibration times and temperatures, the text
// record, the password records of a session, and the external calibration it restores into the
// board's caldacs.
#include <memory>
#include <string>

#include "emulator/tEmulatedDevice.h"
#include "qvtnru/calibration/tTarnSeriesCalibrationManager.h"
#include "qvtnru/device/tDriverInitializer.h"
#include "tests/fuzz/eepromFuzz.h"

namespace {
using nQVMDBG100::tStatus2;

struct tDevices {
  std::unique_ptr<nTarnEmu::tEmulatedDevice> devices[nFuzz::kEEPROMBoardCount];
  tDevices() {
    nFuzz::startLibrary();
    for (u32 i = 0; i < nFuzz::kEEPROMBoardCount; ++i) {
      nTarnEmu::tEmulatedDeviceOptions options;
      options.deviceNumber = 40 + i;
      std::string error;
      devices[i] = nTarnEmu::tEmulatedDevice::create(nFuzz::kEEPROMBoards[i], options, error);
      nFuzz::check(devices[i] != nullptr, "no emulated device");
    }
  }
};

void readAsTheManagerDoes(nQVMRL120::tDriverProxy& proxy, const nQVPAL100::tWString& password) {
  nQVTNR100::tTarnSeriesCalibrationManager manager;
  tStatus2 attach;
  manager.attach(proxy, attach);
  for (u32 external = 0; external < 2; ++external) {
    tStatus2 time, temperature;
    manager.getCalibrationTime(external, time);
    manager.getCalibrationTemperature(external, temperature);
  }
  tStatus2 text;
  manager.readTextRecord(text);
  tStatus2 session;
  u32 token = 0;
  manager.openSession(password, token, session);
  if (session.isNotFatal()) manager.closeSession(1, token, session);
  tStatus2 restore;
  manager.restoreExternalCalibration(restore);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static tDevices* devices = new tDevices;
  nFuzz::tInput in(data, size);
  nTarnEmu::tEmulatedDevice& device = *devices->devices[in.takeU8() % nFuzz::kEEPROMBoardCount];
  const nFuzz::tBytes units = in.takeChunk();
  nQVPAL100::tWString password;
  for (std::size_t i = 0; i + 1 < units.size(); i += 2) password.append(static_cast<char16_t>(units[i] | units[i + 1] << 8));
  const nFuzz::tBytes image = in.takeBytes(device.eeprom().getSize());
  tStatus2 written;
  device.eeprom().write(0, image.data(), static_cast<u32>(image.size()), written);
  nFuzz::clearDeviceLogs(device);

  tStatus2 status;
  nQVMRL120::tDriverProxy proxy(device.board().deviceGUID(), "", status);
  nQVTNR100::tDriverInitializer initializer;
  initializer.checkEEPROM(proxy, status);
  readAsTheManagerDoes(proxy, password);
  return 0;
}
