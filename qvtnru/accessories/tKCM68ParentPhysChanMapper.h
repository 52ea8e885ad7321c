/*
 * Declares the mapper for one carrier type, which supplies the choice by slot and channel name and
 * takes the mapping itself from the shared carrier base.
 */
#pragma once
// The KCM-68 carrier: four slots of analog or digital modules.
#include "qvtnru/accessories/tKCMCarrierParentPhysChanMapper.h"

namespace nQVTNX100 {
// Virtual bases are shared with any other virtual path to them, so the object holds one tObject.
class tKCM68ParentPhysChanMapper : public virtual nQVORB100::tObject,
                                    public virtual nQVMHWCF100::iParentPhysicalChannelMapper,
                                    public virtual tKCMCarrierParentPhysChanMapper {
 public:
  QV_CLASS(nQVTNX100::tKCM68ParentPhysChanMapper)
  tKCM68ParentPhysChanMapper();
  ~tKCM68ParentPhysChanMapper() override = default;

  void map(tConfiguration& config, const nQVMHWCF100::tMappedPhysicalChannel& child, tList& out,
           tStatus& status) override;
};
}  // namespace nQVTNX100
