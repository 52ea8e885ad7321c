// The hardware configuration's capability lookup on a device object of the configuration store.
#include "framework/hwcf/tMHWConfiguration.h"

#include "framework/store/tPrdRef.h"

namespace nQVMHWCF100 {
namespace {
constexpr const char* kComponent = "qvmhwcfu";
}

u32 tMHWConfiguration::getCapabilityByCLSID(nPRD::IprdObject* device, const nQVORB100::tGUID& clsid,
                                             nPRD::IprdObject** capability, nQVMDBG100::tStatus2& status) {
  if (capability) *capability = nullptr;
  if (status.isFatal()) return 0;
  if (!device || !capability) {
    QV_RAISE(status, -50004, kComponent, nullptr);
    return 0;
  }
  nPRD::tPrdRef<nPRD::IprdStorage> store;
  nPRD::HRESULT hr = device->getStorage(store.out());
  if (nPRD::succeeded(hr) && !store) hr = nPRD::kE_FAIL;
  if (nPRD::succeeded(hr)) hr = store->getCapabilityByCLSID(device, clsid, capability);
  if (nPRD::failed(hr)) {
    QV_RAISE(status, hr, kComponent, nullptr);
    return 0;
  }
  return hr == nPRD::kS_OK ? 1 : 0;
}
}  // namespace nQVMHWCF100
