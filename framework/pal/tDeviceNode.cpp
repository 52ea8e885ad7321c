/*
 * Answers a device's numbered attributes and lends out its bus while counting the borrowers.
 * getBus raises the count and releaseBus lowers it; replacing the bus or destroying the node with
 * the count above zero halts the process.
 */
#include "framework/pal/tDeviceNode.h"

#include "framework/pal/memory.h"

namespace nQVPAL100 {
tDeviceNode::tDeviceNode(u32 deviceNumber, u32 productID, const nQVORB100::tGUID& device, tBus* bus)
    : deviceNumber_(deviceNumber), productID_(productID), device_(device), bus_(bus) {}

tDeviceNode::~tDeviceNode() {
  if (busUsers_.load() != 0) palHalt("device node removed while its bus is held");
}

u32 tDeviceNode::getAttribute(u32 id, i32* status) const {
  if (status && *status < 0) return 0;
  switch (id) {
    case kAttributeDeviceNumber:
      return deviceNumber_;
    case kAttributeProductID:
      return productID_;
    default:
      if (status) storeCode(*status, -50003);
      return 0;
  }
}

tBus* tDeviceNode::getBus(i32* status) {
  // A node without a bus answers null and counts no user, so there is nothing to release.
  if ((status && *status < 0) || !bus_) return nullptr;
  busUsers_.fetch_add(1);
  return bus_;
}

void tDeviceNode::releaseBus(tBus** bus, u32) {
  if (!bus || !*bus) return;
  *bus = nullptr;
  busUsers_.fetch_sub(1);
}

void tDeviceNode::setBus(tBus* bus) {
  // Users hold the plain pointer and would keep using the old bus.
  if (busUsers_.load() != 0) palHalt("bus replaced while held");
  bus_ = bus;
}
}  // namespace nQVPAL100
