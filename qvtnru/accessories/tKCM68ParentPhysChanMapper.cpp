/*
 * Sends a module channel to the analog or the digital mapping of the carrier base. resolve first
 * works out carrier, module, slot and channel name; then the slot and the name decide, and
 * whatever fits neither mapping is refused.
 */
#include "qvtnru/accessories/tKCM68ParentPhysChanMapper.h"

namespace nQVTNX100 {
namespace {
constexpr const char* kSource = "source/qvmfxx/kcm/tKCM68ParentPhysChanMapper";
constexpr i32 kLineSlot = 94;
constexpr i32 kLineUnknownName = 133;
}  // namespace

tKCM68ParentPhysChanMapper::tKCM68ParentPhysChanMapper() {
  tStatus status;
  // The constructor has no caller's status, so a local one receives the result.
  setAIFT41RecordFlag(1, status);
}

void tKCM68ParentPhysChanMapper::map(tConfiguration& config, const nQVMHWCF100::tMappedPhysicalChannel& child,
                                     tList& out, tStatus& status) {
  if (status.isFatal()) return;
  tModuleChannel c;
  resolve(config, child, c, status);
  if (status.isFatal()) return;
  // Slots count from 0, so 3 is the last of the four and 4 is refused.
  if (c.slot > 3) return refuse(kSource, kLineSlot, c, status);
  if (nameAmong(c.channel, {u"ai0", u"ai1", u"cjtemp"}))
    return mapAIChannel(config, c.carrier, c.digitizer, c.module, c.moduleType, c.slot, c.channel, out, status);
  if (nameAmong(c.channel, {u"di0", u"do0"}))
    return mapDigitalLine(config, c.carrier, c.digitizer, c.module, c.moduleType, c.slot, c.channel, out, status);
  refuse(kSource, kLineUnknownName, c, status);
}
}  // namespace nQVTNX100
