#pragma once
// The physical-channel supplier that also names each digital line "line0", "line1", ... in the
// order of the walk, across ports, and gives an entry's terminal name as a further alias.
#include "qvtnru/experts/tPhysicalChannelSupplier.h"

namespace nQVTNX100 {
class tMFXPhysicalChannelSupplier : public tPhysicalChannelSupplier {
 public:
  QV_CLASS(nQVTNX100::tMFXPhysicalChannelSupplier)
  tMFXPhysicalChannelSupplier() = default;
  ~tMFXPhysicalChannelSupplier() override = default;

  // Numbers the lines from 0 again, then enumerates.
  void enumerate(const nQVORB100::tGUID& device, nQVMHWCF100::tPhysicalChannelInfoList& channels,
                 nQVMHWCF100::tMHWConfiguration& configuration, nQVMDBG100::tStatus2& status) override;
  void getAliases(const nQVTNR100::tChannelDescriptor& entry, nQVMHWCF100::tNameList& aliases,
                  nQVMDBG100::tStatus2& status) override;

  u32 lineCounter() const { return lineCounter_; }

 private:
  u32 lineCounter_ = 0;
};
}  // namespace nQVTNX100
