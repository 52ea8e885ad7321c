#pragma once
// The physical channels of the modules of one carrier, by carrier model, recorded per module in the
// module-channel cache; and the store walks they share.
#include <unordered_map>

#include "framework/hwcf/tMHWConfiguration.h"
#include "framework/hwcf/tPhysicalChannelInfo.h"
#include "framework/pal/tAllocator.h"

namespace nQVTNX100 {
struct tModuleGUIDHash {
  std::size_t operator()(const nQVORB100::tGUID& g) const noexcept {
    std::size_t h = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&g);
    for (std::size_t i = 0; i < sizeof(g); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
  }
};

// Module device GUID -> its physical channels. Allocation failures set the failure mark.
class tKCMModuleChannelCache {
 public:
  using tList = nQVMHWCF100::tPhysicalChannelInfoList;
  // Adds a copy of `channels` unless the module has an entry already.
  void insert(const nQVORB100::tGUID& module, const tList& channels);
  const tList* find(const nQVORB100::tGUID& module) const;
  void clear() noexcept { map_.clear(); }
  std::size_t size() const noexcept { return map_.size(); }
  bool failed() const noexcept { return failed_; }
  void clearFailed() noexcept { failed_ = false; }

 private:
  using tEntry = std::pair<const nQVORB100::tGUID, tList>;
  std::unordered_map<nQVORB100::tGUID, tList, tModuleGUIDHash, std::equal_to<nQVORB100::tGUID>,
                     nQVPAL100::tAllocator<tEntry>>
      map_;
  bool failed_ = false;
};

class iKCMCarrierPhysChanSupplier {
 public:
  virtual ~iKCMCarrierPhysChanSupplier() = default;
  // One cache entry per module of the carrier.
  virtual void addModuleChannels(nQVMHWCF100::tMHWConfiguration& config, const nQVORB100::tGUID& carrier,
                                 tKCMModuleChannelCache& cache, nQVMDBG100::tStatus2& status) = 0;

  static void* operator new(std::size_t size) noexcept { return nQVPAL100::memAllocate(size, nullptr); }
  static void operator delete(void* p) noexcept { nQVPAL100::memFree(p); }
};

using tStoreObjectList = nQVPAL100::tVector<nPRD::IprdObjectEZPtr>;
// The object's related objects (0xEEC00033) of `kind`; -50004 without an object.
void getChannelObjects(const nPRD::IprdObjectEZPtr& object, const nQVORB100::tGUID& kind, tStoreObjectList& out,
                       nQVMDBG100::tStatus2& status);
// One record per channel object of the module.
void getModuleChannelInfos(const nPRD::IprdObjectEZPtr& module, nQVMHWCF100::tPhysicalChannelInfoList& out,
                           nQVMDBG100::tStatus2& status);

// What the carrier suppliers share: the slots' modules and their entries.
class tKCMCarrierSlots {
 public:
  tKCMCarrierSlots(nQVMHWCF100::tMHWConfiguration& config, const nQVORB100::tGUID& carrier,
                   tKCMModuleChannelCache& cache, nQVMDBG100::tStatus2& status);
  // The module of `slot` when its object passes the module-kind test (and the status is clean).
  bool module(u32 slot, nQVORB100::tGUID& guid, nPRD::IprdObjectEZPtr& object);
  // {module -> channels of `channelsOf`} into the cache.
  void addEntry(const nQVORB100::tGUID& module, const nPRD::IprdObjectEZPtr& channelsOf);
  void addEmptyEntry(const nQVORB100::tGUID& module);
  // The entry of slots `first`..`last`: the module's own, or for an AIFT41 the channel `synthetic`.
  void addOutputSlots(u32 first, u32 last, const char16_t* synthetic);
  void addOwnEntries(u32 first, u32 last);

  nQVMHWCF100::tMHWConfiguration& config;
  nQVORB100::tGUID carrier;
  nQVMHWCF100::tKCMConfiguration* kcm = nullptr;
  nPRD::tPrdRef<nPRD::IprdStorage> store;
  nQVMDBG100::tStatus2& status;

 private:
  void insert(const nQVORB100::tGUID& module, const nQVMHWCF100::tPhysicalChannelInfoList& channels);
  tKCMModuleChannelCache& cache_;
};

class tKS5645PhysChanSupplier final : public iKCMCarrierPhysChanSupplier {
 public:
  void addModuleChannels(nQVMHWCF100::tMHWConfiguration& config, const nQVORB100::tGUID& carrier,
                         tKCMModuleChannelCache& cache, nQVMDBG100::tStatus2& status) override;
};
class tKS5650PhysChanSupplier final : public iKCMCarrierPhysChanSupplier {
 public:
  void addModuleChannels(nQVMHWCF100::tMHWConfiguration& config, const nQVORB100::tGUID& carrier,
                         tKCMModuleChannelCache& cache, nQVMDBG100::tStatus2& status) override;
};
class tKCM68PhysChanSupplier final : public iKCMCarrierPhysChanSupplier {
 public:
  void addModuleChannels(nQVMHWCF100::tMHWConfiguration& config, const nQVORB100::tGUID& carrier,
                         tKCMModuleChannelCache& cache, nQVMDBG100::tStatus2& status) override;
};
}  // namespace nQVTNX100
