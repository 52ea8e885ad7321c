/*
 * Gives outside callers single EEPROM and caldac accesses by device name. A call resolves the name
 * to a GUID through one hardware configuration that the calls share, then builds a runtime manager
 * for that device on the stack, makes the access and stops or closes it. One status passes through
 * the whole call, and only writeCaldac returns its code. The shared configuration stays until
 * releaseExportsHardwareConfiguration gives it back.
 */
#include "qvtnru/calibration/exportedCalibrationFunctions.h"

#include <mutex>

#include "framework/hwcf/tMHWConfiguration.h"
#include "qvtnru/calibration/calibrationRuntime.h"
#include "qvtnru/calibration/tSerialDACRuntimeManager.h"
#include "qvtnru/device/tEEPROMRuntimeManager.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/stringConversion.h"

namespace nQVTNR100 {
namespace {
using nQVMDBG100::tStatus2;

// Shared by the four functions; created by the first call that can, under the lock.
std::mutex gConfigurationLock;
nQVMHWCF100::tMHWConfiguration* gConfiguration = nullptr;

nQVMHWCF100::tDeviceConfiguration* deviceConfiguration(tStatus2& status) {
  std::lock_guard<std::mutex> hold(gConfigurationLock);
  if (!gConfiguration && status.isNotFatal()) {
    // Creation runs on a status of its own, so that only its own errors decide whether the
    // configuration is kept.
    tStatus2 local;
    nQVMHWCF100::tMHWConfiguration* created =
        nQVMHWCF100::tMHWConfiguration::initialize(static_cast<nPRD::IprdStorage*>(nullptr), local);
    if (created) created->enablePRDChangeDetection(local);
    status.merge(local);
    if (local.isFatal()) {
      nQVMDBG100::tStatus2 ignored;
      nQVMHWCF100::tMHWConfiguration::finalize(created, ignored);
      // gConfiguration is still null here, so the next call tries the creation again.
      return nullptr;
    }
    gConfiguration = created;
  }
  return gConfiguration ? gConfiguration->getDeviceConfiguration(status) : nullptr;
}

// The common start: the device's GUID and, when asked, its product number.
struct tDevice {
  nQVORB100::tGUID guid;
  u32 productNumber = 0;
};
tDevice findDevice(const char* name, bool withProduct, tStatus2& status) {
  tDevice d;
  if (!name) {
    QVTNR_RAISE(status, nQVMHWCF100::kStatusNoSuchDevice);
    return d;
  }
  nQVPAL100::tWString wide;
  toByteVector(nQVPAL100::tString(name), wide, status);
  nQVTVXS100::tCaseInsensitiveBasicString identifier(wide.view());
  if (identifier.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  nQVMHWCF100::tDeviceConfiguration* devices = deviceConfiguration(status);
  if (status.isFatal() || !devices) return d;
  devices->getDeviceGuidByDeviceIdentifier(identifier, d.guid, status);
  if (withProduct) devices->getProductNumber(d.guid, d.productNumber, status);
  return d;
}

// The number of a caldac with an EEPROM constant, by its index; -1 for any other index.
i32 caldacOfIndex(i32 index) {
  if (index >= 0 && index <= 13) return index + 20;
  // The offset grows by two here, which skips caldacs 34 and 35: index 13 gives 33, index 14 gives
  // 36 and index 33 gives 55.
  if (index >= 14 && index <= 33) return index + 22;
  return -1;
}

// One caldac write through a serial-DAC manager of this host; the close's status merged.
void writeOneCaldac(const nQVORB100::tGUID& device, i32 caldac, u16 value, tStatus2& status) {
  if (status.isFatal()) return;
  tSerialDACRuntimeManager dacs("", device, status);
  dacs.open(status);
  dacs.selectCaldac(caldac, status);
  if (status.isNotFatal()) {
    if (dacs.isStarted()) {
      dacs.write(value, status);
    } else {
      // No error but nothing started: the write is refused with -223748 rather than dropped in
      // silence.
      QVTNR_RAISE(status, kStatusNoRuntime);
    }
  }
  // Closing gets a fresh status, so that an error from the write is not passed into the teardown;
  // its own result is merged afterwards.
  tStatus2 closing;
  dacs.close(closing);
  status.merge(closing);
}
}  // namespace

void releaseExportsHardwareConfiguration() {
  std::lock_guard<std::mutex> hold(gConfigurationLock);
  tStatus2 ignored;
  nQVMHWCF100::tMHWConfiguration::finalize(gConfiguration, ignored);
  // Set to null under the lock, so that a later call creates a new configuration instead of using
  // the finalized one.
  gConfiguration = nullptr;
}
}  // namespace nQVTNR100

using namespace nQVTNR100;

extern "C" QV_EXPORT void writeEEPROM(const char* deviceName, u32 address, u8 value) {
  nQVMDBG100::tStatus2 status;
  const tDevice d = findDevice(deviceName, true, status);
  // After a failed lookup the GUID and product number may still be defaults, so no manager is
  // built from them.
  if (status.isFatal()) return;
  tEEPROMRuntimeManager eeprom("", d.guid, d.productNumber, status);
  eeprom.open(kEEPROMModeOrdinary, status);
  eeprom.start(status);
  eeprom.writeByte(address, value, status);
  eeprom.stop(status);
}

extern "C" QV_EXPORT u8 readEEPROM(const char* deviceName, u32 address) {
  nQVMDBG100::tStatus2 status;
  const tDevice d = findDevice(deviceName, true, status);
  if (status.isFatal()) return 0;
  tEEPROMRuntimeManager eeprom("", d.guid, d.productNumber, status);
  eeprom.open(kEEPROMModeOrdinary, status);
  eeprom.start(status);
  // The mask drops the higher bits, so address 0x12345 reads the byte at 0x2345.
  const u8 byte = eeprom.readByte(address & 0xFFFFu, status);
  eeprom.stop(status);
  // A stored 0 and a failed read look the same to the caller.
  return status.isFatal() ? 0 : byte;
}

extern "C" QV_EXPORT void writeSerialDAC(const char* deviceName, i32 caldac, u16 value) {
  nQVMDBG100::tStatus2 status;
  const tDevice d = findDevice(deviceName, false, status);
  // No test is needed between the two calls: writeOneCaldac returns at once when the lookup left
  // an error.
  writeOneCaldac(d.guid, caldac, value, status);
}

extern "C" QV_EXPORT i32 writeCaldac(const char* deviceName, i32 index, u16 value) {
  nQVMDBG100::tStatus2 status;
  const tDevice d = findDevice(deviceName, false, status);
  // An index without a caldac goes on as -1, which selectCaldac reports as an error; that code is
  // then the return value.
  const i32 caldac = status.isNotFatal() ? caldacOfIndex(index) : -1;
  writeOneCaldac(d.guid, caldac, value, status);
  return status.getCode();
}
