/*
 * Owns the register objects and the helper for one device and lends out plain pointers to them.
 * Construction goes from the device number to the two register objects and then to the helper
 * built on one of them; destruction runs the other way.
 */
#include "qvtnru/runtime/tAIHardwareHolder.h"

#include "framework/pal/tDeviceNode.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNP100 {
tAIHardwareHolder::tAIHardwareHolder(nQVPAL100::tDeviceNode* node, const nQVORB100::tGUID& device,
                                     nQVMDBG100::tStatus2& status)
    : node_(node), device_(device) {
  if (status.isFatal() || !node) return;
  i32 code = 0;
  deviceNumber_ = node->getAttribute(nQVPAL100::tDeviceNode::kAttributeDeviceNumber, &code);
  status.setCode(code);
  if (status.isFatal()) return;
  zrk_ = nQVTNR100::newPlatformObject<nQVZRK200::tMemMappedZRK>(status, deviceNumber_, 0u, status);
  map_ = nQVTNR100::newPlatformObject<nQVTNRLP100::tMemMappedTarnSeries>(status, deviceNumber_, 0u, status);
  // The helper does not exist yet, so these two are all there is to undo.
  if (status.isFatal()) {
    nQVTNR100::deletePlatformObject(map_);
    nQVTNR100::deletePlatformObject(zrk_);
    return;
  }
  if (zrk_) helper_ = nQVTNR100::newPlatformObject<nQVZRK200::tZRKHelper>(status, zrk_);
}

tAIHardwareHolder::~tAIHardwareHolder() {
  nQVTNR100::deletePlatformObject(helper_);
  nQVTNR100::deletePlatformObject(map_);
  nQVTNR100::deletePlatformObject(zrk_);
}
}  // namespace nQVTNP100
