#pragma once
// The KS-5645 carrier: two banks of eight analog slots (an upper module may be stacked on the one
// below it), two analog-output and two counter slots.
#include "qvtnru/accessories/tKCMCarrierParentPhysChanMapper.h"

namespace nQVTNX100 {
class tKS5645ParentPhysChanMapper : public virtual nQVORB100::tObject,
                                    public virtual nQVMHWCF100::iParentPhysicalChannelMapper,
                                    public virtual tKCMCarrierParentPhysChanMapper {
 public:
  QV_CLASS(nQVTNX100::tKS5645ParentPhysChanMapper)
  tKS5645ParentPhysChanMapper();
  ~tKS5645ParentPhysChanMapper() override = default;

  void map(tConfiguration& config, const nQVMHWCF100::tMappedPhysicalChannel& child, tList& out,
           tStatus& status) override;
  void mapStackedAIChannel(tConfiguration& config, const tGUID& carrier, const tGUID& digitizer, const tGUID& upper,
                           const tGUID& lower, u32 upperType, u32 lowerType, u32 lowerSlot,
                           const nQVPAL100::tWString& moduleChannel, tList& out, tStatus& status);
};
}  // namespace nQVTNX100
