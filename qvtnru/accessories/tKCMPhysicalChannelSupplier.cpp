/*
 * Answers channel requests for module devices from cache_. On a miss enumerate empties the cache,
 * rebuildCache walks the saved carriers and has the supplier of each carrier's model add its
 * modules, and the lookup is tried once more. One supplier serves all carriers of its model and is
 * owned by this object until the destructor.
 */
#include "qvtnru/accessories/tKCMPhysicalChannelSupplier.h"

#include "qvtnru/accessories/kcmStore.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
constexpr const char* kSource = "source/qvmfxx/kcm/tKCMPhysicalChannelSupplier";
constexpr i32 kLineUnknownCarrier = 125;

// Takes the slot by reference so that a new supplier is stored where the next carrier of the same
// model finds it.
template <class T>
iKCMCarrierPhysChanSupplier* supplier(iKCMCarrierPhysChanSupplier*& slot, nQVMDBG100::tStatus2& status) {
  if (!slot) {
    slot = new T();
    if (!slot) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  }
  return slot;
}

// Appends copies of the cached channels.
void appendCopies(const nQVMHWCF100::tPhysicalChannelInfoList& cached, nQVMHWCF100::tPhysicalChannelInfoList& out,
                  nQVMDBG100::tStatus2& status) {
  if (out.capacity() < cached.size()) out.reserve(cached.size());
  for (const nQVMHWCF100::tPhysicalChannelInfo& channel : cached)
    if (!nQVMHWCF100::appendCopy(out, channel)) return QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  // The list carries its own failure flag, tested here even when the cached list is empty and the
  // loop never runs.
  if (out.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
}
}  // namespace

tKCMPhysicalChannelSupplier::~tKCMPhysicalChannelSupplier() {
  for (auto*& s : suppliers_) {
    delete s;
    s = nullptr;
  }
  clearCache();
}

void tKCMPhysicalChannelSupplier::enumerate(const nQVORB100::tGUID& device,
                                            nQVMHWCF100::tPhysicalChannelInfoList& channels,
                                            nQVMHWCF100::tMHWConfiguration& configuration,
                                            nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (const auto* cached = cache_.find(device)) return appendCopies(*cached, channels, status);
  // Emptied first because the sweep adds the modules of the saved carriers again, including those
  // already cached.
  clearCache();
  rebuildCache(configuration, status);
  // A device still absent after the sweep gets nothing appended, and this function raises no
  // status of its own for it.
  if (const auto* cached = cache_.find(device)) appendCopies(*cached, channels, status);
}

void tKCMPhysicalChannelSupplier::rebuildCache(nQVMHWCF100::tMHWConfiguration& configuration,
                                               nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQVMHWCF100::tKCMConfiguration* kcm = configuration.getKCMConfiguration(status);
  if (!kcm) return;
  nQVPAL100::tVector<nQVORB100::tGUID> carriers;
  kcm->getSavedKCMConnectorBlocks(carriers, status);
  for (const nQVORB100::tGUID& carrier : carriers) {
    // After a fatal status getCarrierSupplier returns null for each later carrier, so the loop
    // runs out without adding more, and what was cached before stays.
    iKCMCarrierPhysChanSupplier* s = getCarrierSupplier(carrier, configuration, status);
    if (s) s->addModuleChannels(configuration, carrier, cache_, status);
  }
}

iKCMCarrierPhysChanSupplier* tKCMPhysicalChannelSupplier::getCarrierSupplier(
    const nQVORB100::tGUID& carrier, nQVMHWCF100::tMHWConfiguration& configuration, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  const u32 product = carrierProductNumber(configuration, carrier, status);
  if (status.isFatal()) return nullptr;
  switch (product) {
    case kCarrierKS5645: return supplier<tKS5645PhysChanSupplier>(suppliers_[0], status);
    case kCarrierKS5650: return supplier<tKS5650PhysChanSupplier>(suppliers_[1], status);
    case kCarrierKCM68: return supplier<tKCM68PhysChanSupplier>(suppliers_[2], status);
    default:
      nQVTNR100::raiseAtLine(status, kStatusUnknownCarrier, kSource, kLineUnknownCarrier);
      return nullptr;
  }
}
}  // namespace nQVTNX100
