#include "framework/hwcf/tMHWConfiguration.h"

namespace nQVMHWCF100 {
namespace {
constexpr const char* kComponent = "qvmhwcf";
}

tMHWConfiguration* tMHWConfiguration::initialize(const nQVPAL100::tWString& host, u32, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  tMHWConfiguration* configuration = new tMHWConfiguration();
  if (configuration && configuration->host_.assign(host.view())) return configuration;
  delete configuration;
  QV_RAISE(status, nQVPAL100::kStatusMemoryFull, kComponent, nullptr);
  return nullptr;
}

tMHWConfiguration* tMHWConfiguration::initialize(nPRD::IprdStorage* store, nQVMDBG100::tStatus2& status) {
  tMHWConfiguration* configuration = initialize(nQVPAL100::tWString(), 0, status);
  if (configuration && store) {
    configuration->store_ = nPRD::tPrdRef<nPRD::IprdStorage>(store);
    configuration->kcm_.useStore(store);
    configuration->devices_.useStore(store);
  }
  return configuration;
}

void tMHWConfiguration::finalize(tMHWConfiguration* configuration, nQVMDBG100::tStatus2&) { delete configuration; }

tDeviceConfiguration* tMHWConfiguration::getDeviceConfiguration(nQVMDBG100::tStatus2& status) {
  return status.isFatal() ? nullptr : &devices_;
}

tKCMConfiguration* tMHWConfiguration::getKCMConfiguration(nQVMDBG100::tStatus2& status) {
  return status.isFatal() ? nullptr : &kcm_;
}

nPRD::tPrdRef<nPRD::IprdStorage> tMHWConfiguration::getStorage(nQVMDBG100::tStatus2& status) {
  return status.isFatal() ? nPRD::tPrdRef<nPRD::IprdStorage>() : store_;
}
}  // namespace nQVMHWCF100
