#pragma once
// The physical channels of module devices for the framework: one cache for the modules of every
// saved carrier, filled in one sweep and swept again on a request the cache cannot answer.
#include "framework/hwcf/iPhysicalChannelSupplier.h"
#include "qvtnru/accessories/iKCMCarrierPhysChanSupplier.h"

namespace nQVTNX100 {
class tKCMPhysicalChannelSupplier : public virtual nQVORB100::tObject,
                                    public virtual nQVMHWCF100::iPhysicalChannelSupplier {
 public:
  QV_CLASS(nQVTNX100::tKCMPhysicalChannelSupplier)
  tKCMPhysicalChannelSupplier() = default;
  ~tKCMPhysicalChannelSupplier() override;
  tKCMPhysicalChannelSupplier(const tKCMPhysicalChannelSupplier&) = delete;
  tKCMPhysicalChannelSupplier& operator=(const tKCMPhysicalChannelSupplier&) = delete;

  void enumerate(const nQVORB100::tGUID& device, nQVMHWCF100::tPhysicalChannelInfoList& channels,
                 nQVMHWCF100::tMHWConfiguration& configuration, nQVMDBG100::tStatus2& status) override;
  iKCMCarrierPhysChanSupplier* getCarrierSupplier(const nQVORB100::tGUID& carrier,
                                                  nQVMHWCF100::tMHWConfiguration& configuration,
                                                  nQVMDBG100::tStatus2& status);
  void rebuildCache(nQVMHWCF100::tMHWConfiguration& configuration, nQVMDBG100::tStatus2& status);
  void clearCache() noexcept { cache_.clear(); }

  const tKCMModuleChannelCache& cache() const { return cache_; }

 private:
  tKCMModuleChannelCache cache_;
  iKCMCarrierPhysChanSupplier* suppliers_[3] = {};
};
}  // namespace nQVTNX100
