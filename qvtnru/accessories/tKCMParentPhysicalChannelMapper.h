#pragma once
// The framework's mapper for module channels: finds the module's carrier and hands the channel to
// the mapper of that carrier model, created on first need and kept.
#include "framework/hwcf/iParentPhysicalChannelMapper.h"

namespace nQVTNX100 {
class tKCMParentPhysicalChannelMapper : public virtual nQVORB100::tObject,
                                        public virtual nQVMHWCF100::iParentPhysicalChannelMapper {
 public:
  QV_CLASS(nQVTNX100::tKCMParentPhysicalChannelMapper)
  tKCMParentPhysicalChannelMapper() = default;
  ~tKCMParentPhysicalChannelMapper() override;
  tKCMParentPhysicalChannelMapper(const tKCMParentPhysicalChannelMapper&) = delete;
  tKCMParentPhysicalChannelMapper& operator=(const tKCMParentPhysicalChannelMapper&) = delete;

  void map(nQVMHWCF100::tMHWConfiguration& config, const nQVMHWCF100::tMappedPhysicalChannel& child,
           nQVMHWCF100::tMappedPhysicalChannelList& out, nQVMDBG100::tStatus2& status) override;
  // The mapper of the module's carrier, or null.
  nQVMHWCF100::iParentPhysicalChannelMapper* getCarrierMapper(const nQVORB100::tGUID& module,
                                                              nQVMHWCF100::tMHWConfiguration& config,
                                                              nQVMDBG100::tStatus2& status);

  // The carrier mappers created so far (KS-5645, KS-5650, KCM-68), null where none is.
  nQVMHWCF100::iParentPhysicalChannelMapper* carrierMapper(u32 model) const { return mappers_[model]; }

 private:
  nQVMHWCF100::iParentPhysicalChannelMapper* mappers_[3] = {};
};
}  // namespace nQVTNX100
