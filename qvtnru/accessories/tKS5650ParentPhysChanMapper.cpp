/*
 * Maps a module channel by its name and slot: slots 0 to 7 accept analog input names, slots 8 and
 * 9 analog output names, and other combinations are refused. There is no stacking here, so the
 * slot alone settles the digitizer position.
 */
#include "qvtnru/accessories/tKS5650ParentPhysChanMapper.h"

namespace nQVTNX100 {
namespace {
constexpr const char* kSource = "source/qvmfxx/kcm/tKS5650ParentPhysChanMapper";
constexpr i32 kLineUnknownName = 149;
constexpr i32 kLineOutputSlot = 124;
constexpr i32 kLineInputSlot = 98;
}  // namespace

tKS5650ParentPhysChanMapper::tKS5650ParentPhysChanMapper() {
  tStatus status;
  setAIFT41RecordFlag(1, status);
}

void tKS5650ParentPhysChanMapper::map(tConfiguration& config, const nQVMHWCF100::tMappedPhysicalChannel& child,
                                      tList& out, tStatus& status) {
  if (status.isFatal()) return;
  tModuleChannel c;
  resolve(config, child, c, status);
  if (status.isFatal()) return;
  if (nameAmong(c.channel, {u"ai0", u"ai1", u"cjtemp"})) {
    if (c.slot > 7) return refuse(kSource, kLineInputSlot, c, status);
    return mapAIChannel(config, c.carrier, c.digitizer, c.module, c.moduleType, c.slot, c.channel, out, status);
  }
  if (nameAmong(c.channel, {u"ao0", u"ao1"})) {
    if (c.slot < 8 || c.slot > 9) return refuse(kSource, kLineOutputSlot, c, status);
    // Output slots are counted from 0 for the mapping, so slot 9 is passed on as 1.
    return mapAOChannel(config, c.carrier, c.digitizer, c.module, c.moduleType, c.slot - 8, c.channel, out, status);
  }
  refuse(kSource, kLineUnknownName, c, status);
}
}  // namespace nQVTNX100
