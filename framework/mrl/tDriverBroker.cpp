#include "framework/mrl/tDriverBroker.h"

#include "framework/pal/iDeviceTree.h"
#include "framework/pal/tDeviceNode.h"

namespace nQVMRL120 {
namespace {
constexpr const char* kComponent = "qvvxdfu";
}

void tDriverBroker::controlDriver(const nQVORB100::tGUID& device, u32 code, nQVMRL100::tFixedSizeControlParameterBlock*,
                                  nQVMRL100::tFixedSizeControlParameterBlock* out, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (code != kControlDeviceNumber) {
    QV_RAISE(status, kStatusControlNotOffered, kComponent, nullptr);
    return;
  }
  if (!out) {
    QV_RAISE(status, -50004, kComponent, nullptr);
    return;
  }
  u32 number = kNoDeviceNumber;
  if (nQVPAL100::iDeviceTree* tree = nQVPAL100::iDeviceTree::getDeviceTree()) {
    if (nQVPAL100::tDeviceNode* node = tree->findDeviceNode(device)) {
      i32 local = 0;
      number = node->getAttribute(nQVPAL100::tDeviceNode::kAttributeDeviceNumber, &local);
    }
  }
  nQVMRL100::tDelegatingControlParameterBlock writer(*out);
  writer.writeU32(number, status);
}
}  // namespace nQVMRL120
