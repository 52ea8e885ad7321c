#include "framework/mrl/tPrimitiveContext.h"

namespace nQVMRL110 {
void tPrimitiveContext::claimDeviceResource(const nQVMRL100::tGeneralIdentifier& resource,
                                            nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQVMRL100::tDeviceResourceRegistry::claim(resource, &runtime_, status);
  if (status.isFatal()) return;
  // A record that could not be kept whole could not release the claim later: no claim then.
  const bool kept = claims_.push_back(resource);
  if (kept && !claims_.back().failed()) return;
  if (kept) claims_.pop_back();
  nQVMRL100::tDeviceResourceRegistry::release(resource, &runtime_);
  status.setCode(nQVPAL100::kStatusMemoryFull);
}

void tPrimitiveContext::releaseDeviceResources() {
  for (const auto& resource : claims_) nQVMRL100::tDeviceResourceRegistry::release(resource, &runtime_);
  claims_.clear();
}
}  // namespace nQVMRL110
