/*
 * Gives this carrier its own map, which decides by slot and channel name.
 */
#pragma once
// The KS-5650 carrier: eight analog slots and two analog-output slots.
#include "qvtnru/accessories/tKCMCarrierParentPhysChanMapper.h"

namespace nQVTNX100 {
// Virtual inheritance leaves a single shared copy of each base that the carrier base also inherits
// virtually.
class tKS5650ParentPhysChanMapper : public virtual nQVORB100::tObject,
                                    public virtual nQVMHWCF100::iParentPhysicalChannelMapper,
                                    public virtual tKCMCarrierParentPhysChanMapper {
 public:
  QV_CLASS(nQVTNX100::tKS5650ParentPhysChanMapper)
  tKS5650ParentPhysChanMapper();
  ~tKS5650ParentPhysChanMapper() override = default;

  void map(tConfiguration& config, const nQVMHWCF100::tMappedPhysicalChannel& child, tList& out,
           tStatus& status) override;
};
}  // namespace nQVTNX100
