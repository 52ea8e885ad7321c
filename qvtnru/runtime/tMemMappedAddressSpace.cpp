/*
 * Finds a device's node, takes its bus and maps the register window that the bus offers. The
 * callers chain these steps: findDeviceNode serves acquireDeviceBus, whose bus is then given to
 * map. The address space keeps the bus pointer because unmapping goes through it, so the bus must
 * outlive the mapping.
 */
#include "qvtnru/runtime/tMemMappedAddressSpace.h"

#include "framework/pal/iDeviceTree.h"
#include "framework/pal/tBus.h"
#include "framework/pal/tDeviceNode.h"
#include "qvtnru/support/raise.h"

namespace nQVTNRLP100 {
namespace {
constexpr i32 kStatusNoResource = -50002;
constexpr i32 kStatusMappingFailed = -50352;
}  // namespace

nQVPAL100::tDeviceNode* findDeviceNode(u32 deviceNumber, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  nQVPAL100::iDeviceTree* tree = nQVPAL100::iDeviceTree::getDeviceTree();
  if (!tree) {
    QVTNR_RAISE(status, kStatusNoResource);
    return nullptr;
  }
  i32 code = 0;
  nQVPAL100::tDeviceNode* found = tree->getDeviceNode(deviceNumber, &code);
  // A negative lookup code is passed on; a code of 0 or above with no node becomes -50002.
  if (!found) QVTNR_RAISE(status, code < 0 ? code : kStatusNoResource);
  return found;
}

bool acquireDeviceBus(u32 deviceNumber, nQVPAL100::tDeviceNode*& node, nQVPAL100::tBus*& bus,
                      nQVMDBG100::tStatus2& status, const char* noBusSource, i32 noBusLine) {
  node = nullptr;
  bus = nullptr;
  nQVPAL100::tDeviceNode* found = findDeviceNode(deviceNumber, status);
  if (!found) return false;
  i32 code = 0;
  bus = found->getBus(&code);
  if (!bus) {
    nQVTNR100::raiseAtLine(status, kStatusNoResource, noBusSource, noBusLine);
    return false;
  }
  // Handed out only now, so a node without a bus is never returned to the caller.
  node = found;
  return true;
}

void tMemMappedAddressSpace::map(nQVPAL100::tBus* bus, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  i32 code = 0;
  nQVPAL100::tBusMapping* mapping = bus ? bus->map(0, 0, 0, 33, &code) : nullptr;
  if (!mapping) {
    nQVTNR100::raiseAtLine(status, kStatusMappingFailed, "includes/regmapsupport/tMemMappedAddressSpace", 68);
    return;
  }
  // Stored only after success, so after a failed first map, unmap has nothing to release.
  bus_ = bus;
  mapping_ = mapping;
  base_ = mapping->base;
}

void tMemMappedAddressSpace::unmap() {
  if (mapping_) {
    i32 ignored = 0;
    bus_->unmap(&mapping_, &ignored);
  }
  bus_ = nullptr;
  mapping_ = nullptr;
  base_ = 0;
}
}  // namespace nQVTNRLP100
