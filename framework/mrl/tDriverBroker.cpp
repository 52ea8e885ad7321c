/*
 * Routes control codes and EEPROM access to the driver registered for a device GUID, and answers
 * the device number from the platform's device tree when no driver is attached. The map holds
 * plain pointers and owns no driver, so a driver must be detached before it is destroyed. Calls
 * share the lock and may run at the same time, while attaching and detaching take it exclusively.
 */
#include "framework/mrl/tDriverBroker.h"

#include <map>
#include <mutex>
#include <shared_mutex>

#include "framework/pal/iDeviceTree.h"
#include "framework/pal/tDeviceNode.h"

namespace nQVMRL120 {
namespace {
constexpr const char* kComponent = "qvvxdfu";

struct tLowerDrivers {
  std::shared_mutex lock;  // shared while a call runs, exclusive to attach and detach
  std::map<nQVORB100::tGUID, iLowerDriver*> drivers;
};
tLowerDrivers& lowerDrivers() {
  static tLowerDrivers* d = new tLowerDrivers;  // never destroyed: drivers may detach at exit
  return *d;
}
}  // namespace

u32 tDriverBroker::deviceTreeNumber(const nQVORB100::tGUID& device) {
  if (nQVPAL100::iDeviceTree* tree = nQVPAL100::iDeviceTree::getDeviceTree()) {
    if (nQVPAL100::tDeviceNode* node = tree->findDeviceNode(device)) {
      i32 local = 0;
      return node->getAttribute(nQVPAL100::tDeviceNode::kAttributeDeviceNumber, &local);
    }
  }
  return kNoDeviceNumber;
}

void tDriverBroker::controlDriver(const nQVORB100::tGUID& device, u32 code, nQVMRL100::tFixedSizeControlParameterBlock* in,
                                  nQVMRL100::tFixedSizeControlParameterBlock* out, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (isLowerDriverCode(code)) {
    tLowerDrivers& d = lowerDrivers();
    // Held until the driver returns, which keeps it attached for the whole call. A driver must
    // therefore not attach or detach from inside control, as that would wait for its own call to
    // finish.
    std::shared_lock<std::shared_mutex> guard(d.lock);
    auto it = d.drivers.find(device);
    if (it != d.drivers.end()) {
      it->second->control(code, in, out, status);
      return;
    }
  }
  // Reached for a code outside the lower driver's set, or for one in it when the device has no
  // driver. Of these only the device number can still be answered.
  if (code != kControlDeviceNumber) {
    QV_RAISE(status, kStatusControlNotOffered, kComponent, nullptr);
    return;
  }
  if (!out) {
    QV_RAISE(status, -50004, kComponent, nullptr);
    return;
  }
  nQVMRL100::tDelegatingControlParameterBlock writer(*out);
  // A device without a node is no error here: kNoDeviceNumber is written as the result.
  writer.writeU32(deviceTreeNumber(device), status);
}

void tDriverBroker::attachLowerDriver(const nQVORB100::tGUID& device, iLowerDriver& driver,
                                      nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  tLowerDrivers& d = lowerDrivers();
  std::unique_lock<std::shared_mutex> guard(d.lock);
  // emplace leaves an existing entry alone, so a second attach fails and the first driver stays in
  // place.
  if (!d.drivers.emplace(device, &driver).second) QV_RAISE(status, -50003, kComponent, nullptr);
}

void tDriverBroker::detachLowerDriver(const nQVORB100::tGUID& device, iLowerDriver& driver) {
  tLowerDrivers& d = lowerDrivers();
  std::unique_lock<std::shared_mutex> guard(d.lock);
  auto it = d.drivers.find(device);
  // Comparing the pointer keeps a driver whose attach was refused from removing the one that holds
  // the device.
  if (it != d.drivers.end() && it->second == &driver) d.drivers.erase(it);
}

void tDriverBroker::accessEEPROM(const nQVORB100::tGUID& device,
                                 void (*use)(iDeviceEEPROM& eeprom, void* context, nQVMDBG100::tStatus2& status),
                                 void* context, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  tLowerDrivers& d = lowerDrivers();
  std::shared_lock<std::shared_mutex> guard(d.lock);
  auto it = d.drivers.find(device);
  iDeviceEEPROM* eeprom = it != d.drivers.end() ? it->second->getEEPROM() : nullptr;
  if (!eeprom) {
    QV_RAISE(status, kStatusNoDevice, kComponent, nullptr);
    return;
  }
  // The callback runs under the shared lock, so the EEPROM reference must not be kept after it
  // returns.
  use(*eeprom, context, status);
}
}  // namespace nQVMRL120
