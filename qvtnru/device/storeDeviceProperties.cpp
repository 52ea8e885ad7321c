/*
 * Writes one device's information words into its storage object and then has the configuration
 * store save them. Each lookup needs the object found by the one before: device by GUID,
 * capability by CLSID, then the storage related to that capability.
 */
#include "qvtnru/device/storeDeviceProperties.h"

#include "framework/hwcf/tMHWConfiguration.h"
#include "framework/store/tPrdRef.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
namespace {
using nPRD::tPrdRef;

// False (with the mapped code raised) when `hr` is a failure.
bool succeeded(nPRD::HRESULT hr, nQVMDBG100::tStatus2& status) {
  if (nPRD::succeeded(hr)) return true;
  QVTNR_RAISE(status, hr == nPRD::kE_NOTFOUND ? kStatusStoreNotFound : hr);
  return false;
}
}  // namespace

void storeDeviceProperties(nPRD::IprdStorage& configuration, const tDeviceInformation& info,
                           nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  tPrdRef<nPRD::IprdObject> device;
  if (!succeeded(configuration.getObjectByGUID(info.device, device.out()), status)) return;
  // A lookup that reports success but yields no object still counts as an error.
  if (!device) {
    QVTNR_RAISE(status, -50004);
    return;
  }
  tPrdRef<nPRD::IprdObject> capability;
  const u32 found = nQVMHWCF100::tMHWConfiguration::getCapabilityByCLSID(device.get(), kDeviceStorageCapability,
                                                                         capability.out(), status);
  if (status.isFatal() || found == 0) return;
  if (!capability) {
    QVTNR_RAISE(status, -50004);
    return;
  }
  tPrdRef<nPRD::IprdObject> storage;
  u32 count = 0;
  nPRD::IprdObject* first = nullptr;
  if (!succeeded(capability->listRelatedObjects(kDeviceStorageSelector, 1, &first, &count), status)) return;
  // The list call returns a raw pointer, which the reference takes over. With a count of zero it
  // becomes null, and the function ends without an error.
  storage = tPrdRef<nPRD::IprdObject>::adopt(count > 0 ? first : nullptr);
  if (!storage) return;
  // A failure midway returns before saveChanges, with the earlier words already set on the object.
  for (u32 i = 0; i < kDeviceInformationWordCount; ++i)
    if (!succeeded(storage->setU32Property(kFirstDeviceInformationProperty + i, info.words[i]), status)) return;
  tPrdRef<nPRD::IprdStorage> closed;
  succeeded(configuration.saveChanges(0, closed.out()), status);
}
}  // namespace nQVTNR100
