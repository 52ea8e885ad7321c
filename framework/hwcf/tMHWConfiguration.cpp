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

tMHWConfiguration* tMHWConfiguration::initialize(nPRD::IprdStorage*, nQVMDBG100::tStatus2& status) {
  return initialize(nQVPAL100::tWString(), 0, status);
}

void tMHWConfiguration::finalize(tMHWConfiguration* configuration, nQVMDBG100::tStatus2&) { delete configuration; }

tDeviceConfiguration* tMHWConfiguration::getDeviceConfiguration(nQVMDBG100::tStatus2& status) {
  return status.isFatal() ? nullptr : &devices_;
}
}  // namespace nQVMHWCF100
