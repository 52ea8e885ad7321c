/*
 * Copies a real device's information into the configuration store, then checks its EEPROM and
 * upgrades an older calibration layout. Both steps share one status, so a fatal error in the store
 * step keeps the EEPROM from being touched. All bring-ups share one extra reference to the
 * configuration object, which releasePinnedConfiguration gives back.
 */
#include "qvtnru/device/tDriverInitializer.h"

#include <atomic>

#include "framework/store/tPrdRef.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/device/storeDeviceProperties.h"
#include "qvtnru/device/tEEPROMRuntimeManager.h"
#include "qvtnru/runtime/lowerDriverControls.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/tConfigStoreLoader.h"

namespace nQVTNR100 {
namespace {
using nQVMDBG100::tStatus2;

constexpr u32 kMarkerLowAddress = 370;
constexpr u32 kMarkerHighAddress = 371;
constexpr u8 kMarkerLow = 'e';
constexpr u8 kMarkerHigh = 'b';

// Set by the first bring-up that obtains the configuration object; that bring-up takes one more
// reference, kept here while the library is loaded.
std::atomic<bool> gConfigurationPinned{false};
std::atomic<nPRD::IprdStorage*> gPinnedConfiguration{nullptr};

// The store's configuration object (flags 64) with one reference for the caller, or null with the
// status set.
nPRD::IprdStorage* getConfiguration(tStatus2& status) {
  if (status.isFatal()) return nullptr;
  i32 result = 0;
  nPRD::IprdStorage* configuration = configStoreGetConfiguration(kConfigurationFlags, 0, &result);
  if (nPRD::failed(result)) {
    QVTNR_RAISE(status, result);
  } else if (!configuration) {
    // A call that reports success but delivers no object is turned into an error, so a nonfatal
    // status means the pointer can be used.
    QVTNR_RAISE(status, -50004);
  }
  return configuration;
}

bool hasMarkerBytes(u32 productID) { return productID == 0x18B0 || productID == 0x18C0; }
}  // namespace

void releasePinnedConfiguration() {
  // The exchange hands the pointer to one caller only; a second call finds null and releases
  // nothing.
  if (nPRD::IprdStorage* pinned = gPinnedConfiguration.exchange(nullptr)) pinned->release();
}

void tDriverInitializer::initialize(nQVMRL100::tDriverProxy& proxy, tStatus2& status) {
  if (status.isFatal()) return;
  const i32 simulated = readSimulatedFlag(proxy, status);
  if (status.isFatal() || simulated != 0) return;
  storeDeviceInformation(proxy, status);
  checkEEPROM(proxy, status);
}

void tDriverInitializer::storeDeviceInformation(nQVMRL100::tDriverProxy& proxy, tStatus2& status) {
  if (status.isFatal()) return;
  const tDeviceInformation info = readDeviceInformation(proxy, status);
  // Information not marked valid ends this step without an error, so the EEPROM check still
  // follows.
  if (status.isFatal() || info.valid == 0) return;
  configStoreInitialize();
  auto configuration = nPRD::tPrdRef<nPRD::IprdStorage>::adopt(getConfiguration(status));
  if (status.isFatal()) return;
  // The exchange returns the old value, so among simultaneous bring-ups only one sees false and
  // takes the extra reference.
  if (!gConfigurationPinned.exchange(true)) gPinnedConfiguration.store(getConfiguration(status));
  storeDeviceProperties(*configuration.get(), info, status);
}

void tDriverInitializer::checkEEPROM(nQVMRL100::tDriverProxy& proxy, tStatus2& status) {
  if (status.isFatal()) return;
  const u32 productID = readProductID(proxy, status);
  if (status.isFatal()) return;
  tEEPROMRuntimeManager manager("", proxy.getDeviceGUID(status), productID, status);
  manager.open(kEEPROMModeOrdinary, status);
  manager.start(status);
  tStatus2 lookup;
  // Does not return here: the error travels on in the status, and stop below is still reached.
  if (status.isNotFatal() && !findBoard(productID, lookup)) QVTNR_RAISE(status, kProductNotInCatalogue);
  // The product test comes first, so other products skip both reads. The request is sent only when
  // address 371 holds 'b' and address 370 holds 'e'.
  if (hasMarkerBytes(productID) && manager.readByte(kMarkerHighAddress, status) == kMarkerHigh &&
      manager.readByte(kMarkerLowAddress, status) == kMarkerLow && status.isNotFatal())
    sendBareEEPROMRequest(manager, kRequestLoadExternalCalibration, status);
  const u32 layout = manager.readInfoField(kInfoFieldLayoutLevel, status);
  if (status.isNotFatal() && layout < kCurrentLayoutLevel) {
    manager.upgradeCalibrationFormat(status);
    // Written after the upgrade, so that the next bring-up finds the current level and does not
    // convert again.
    manager.writeInfoField(kInfoFieldLayoutLevel, kCurrentLayoutLevel, status);
  }
  manager.stop(status);
}
}  // namespace nQVTNR100
