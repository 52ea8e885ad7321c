/*
 * Routes a module channel to the mapper for the carrier that holds the module. map asks
 * getCarrierMapper, which goes from the module to its carrier's identifier, then to a product
 * number, and picks one of the three slots in mappers_. A slot is filled on the first request for
 * its model and reused afterwards. The pointers handed out stay owned by this object and die with
 * it.
 */
#include "qvtnru/accessories/tKCMParentPhysicalChannelMapper.h"

#include "qvtnru/accessories/kcmStore.h"
#include "qvtnru/accessories/tKCM68ParentPhysChanMapper.h"
#include "qvtnru/accessories/tKS5645ParentPhysChanMapper.h"
#include "qvtnru/accessories/tKS5650ParentPhysChanMapper.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
constexpr const char* kSource = "source/qvmfxx/kcm/tKCMParentPhysicalChannelMapper";
constexpr i32 kLineUnknownCarrier = 155;

// Returns null with the memory status raised when allocation fails, so the caller's slot stays
// null and a later request tries again.
template <class T>
nQVMHWCF100::iParentPhysicalChannelMapper* created(nQVMDBG100::tStatus2& status) {
  T* mapper = new T();
  if (!mapper) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  return mapper;
}
}  // namespace

tKCMParentPhysicalChannelMapper::~tKCMParentPhysicalChannelMapper() {
  for (auto*& mapper : mappers_) {
    delete mapper;
    mapper = nullptr;
  }
}

nQVMHWCF100::iParentPhysicalChannelMapper* tKCMParentPhysicalChannelMapper::getCarrierMapper(
    const nQVORB100::tGUID& module, nQVMHWCF100::tMHWConfiguration& config, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  nQVMHWCF100::tKCMConfiguration* kcm = config.getKCMConfiguration(status);
  if (!kcm) return nullptr;
  const nQVORB100::tGUID carrier = kcm->getConnectorBlockConfigGUIDFromKCMModule(module, status);
  const u32 product = carrierProductNumber(config, carrier, status);
  // This one test covers both the carrier lookup and the product lookup. Without it the number
  // left by a failed lookup would reach the switch and could be reported as an unknown carrier.
  if (status.isFatal()) return nullptr;
  switch (product) {
    case kCarrierKS5645:
      if (!mappers_[0]) mappers_[0] = created<tKS5645ParentPhysChanMapper>(status);
      return mappers_[0];
    case kCarrierKS5650:
      if (!mappers_[1]) mappers_[1] = created<tKS5650ParentPhysChanMapper>(status);
      return mappers_[1];
    case kCarrierKCM68:
      if (!mappers_[2]) mappers_[2] = created<tKCM68ParentPhysChanMapper>(status);
      return mappers_[2];
    default:
      nQVTNR100::raiseAtLine(status, kStatusUnknownCarrier, kSource, kLineUnknownCarrier);
      return nullptr;
  }
}

void tKCMParentPhysicalChannelMapper::map(nQVMHWCF100::tMHWConfiguration& config,
                                          const nQVMHWCF100::tMappedPhysicalChannel& child,
                                          nQVMHWCF100::tMappedPhysicalChannelList& out, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQVMHWCF100::iParentPhysicalChannelMapper* mapper = getCarrierMapper(child.device, config, status);
  if (mapper) mapper->map(config, child, out, status);
}
}  // namespace nQVTNX100
