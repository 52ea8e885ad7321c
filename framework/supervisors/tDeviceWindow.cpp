/*
 * Owns access to one register window of a device, from the device-tree lookup to the 16-bit reads
 * and writes. map() acquires a bus from the device's node and then a mapping from that bus;
 * unmap() returns them in reverse order and also runs on destruction. Accessors test mapping_
 * alone, so callers may use them in either state.
 */
#include "framework/supervisors/tDeviceWindow.h"

#include "framework/pal/iDeviceTree.h"
#include "framework/pal/tBus.h"
#include "framework/pal/tDeviceNode.h"

namespace nQVMRL110 {
void tDeviceWindow::map(const nQVORB100::tGUID& device, u32 window, nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || mapping_) return;
  nQVPAL100::iDeviceTree* tree = nQVPAL100::iDeviceTree::getDeviceTree();
  nQVPAL100::tDeviceNode* node = tree ? tree->findDeviceNode(device) : nullptr;
  i32 code = 0;
  nQVPAL100::tBus* bus = node ? node->getBus(&code) : nullptr;
  if (!bus) {
    status._allocateImplementationObject(nQVPAL100::kStatusDeviceNotFound, "qvtnrsvu", __FILE__, __LINE__, nullptr);
    return;
  }
  nQVPAL100::tBusMapping* mapping = bus->map(window, 0, 0, 0, &code);
  if (!mapping) {
    // The bus is already held here and must be handed back, since no member records it yet and
    // unmap() would not release it.
    node->releaseBus(&bus, 0);
    status._allocateImplementationObject(code < 0 ? code : nQVPAL100::kStatusDeviceNotFound, "qvtnrsvu", __FILE__,
                                         __LINE__, nullptr);
    return;
  }
  // Members are set only once every step has succeeded, so a non-null mapping_ implies a valid
  // node_ and bus_.
  node_ = node;
  bus_ = bus;
  mapping_ = mapping;
}

void tDeviceWindow::unmap() {
  if (!mapping_) return;
  bus_->unmap(&mapping_, nullptr);
  node_->releaseBus(&bus_, 0);
  node_ = nullptr;
}

u16 tDeviceWindow::read(u32 offset) const { return mapping_ ? nQVPAL100::busRead16(mapping_->base + offset) : 0; }

void tDeviceWindow::readRepeated(u32 offset, u16* out, u32 count) const {
  if (mapping_) {
    nQVPAL100::busReadRepeated16(mapping_->base + offset, out, count);
    return;
  }
  // The caller's buffer is filled even without a mapping, matching the 0 that read() answers.
  for (u32 i = 0; i < count; ++i) out[i] = 0;
}

void tDeviceWindow::write(u32 offset, u16 value) const {
  if (mapping_) nQVPAL100::busWrite16(mapping_->base + offset, value);
}

void tDeviceWindow::writeRepeated(u32 offset, const u16* values, u32 count) const {
  if (mapping_) nQVPAL100::busWriteRepeated16(mapping_->base + offset, values, count);
}
}  // namespace nQVMRL110
