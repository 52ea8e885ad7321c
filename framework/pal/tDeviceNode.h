#pragma once
// A device's node in the platform device tree: numbered attributes (0 the device number, 2 the
// product ID), the device GUID, and the device's bus, handed out to users and returned by them.
#include <atomic>

#include "framework/orb/tGUID.h"
#include "framework/pal/tTypes.h"

namespace nQVPAL100 {
class tBus;

class QV_FRAMEWORK_API tDeviceNode {
 public:
  static constexpr u32 kAttributeDeviceNumber = 0;
  static constexpr u32 kAttributeProductID = 2;

  // `bus` may be null: a node without a bus.
  tDeviceNode(u32 deviceNumber, u32 productID, const nQVORB100::tGUID& device, tBus* bus);
  ~tDeviceNode();  // halts the process when users still hold its bus
  tDeviceNode(const tDeviceNode&) = delete;
  tDeviceNode& operator=(const tDeviceNode&) = delete;

  // Attribute 0 or 2; -50003 into status for any other.
  u32 getAttribute(u32 id, i32* status) const;
  const nQVORB100::tGUID& getDeviceGUID() const { return device_; }
  u32 getDeviceNumber() const { return deviceNumber_; }

  // The bus, or null when the node has none (nothing is stored then). Each bus handed out is
  // returned with releaseBus, which nulls the caller's pointer.
  tBus* getBus(i32* status);
  void releaseBus(tBus** bus, u32 flags);
  u32 getBusUserCount() const { return busUsers_.load(); }
  // Replaces the bus; only while no user holds it.
  void setBus(tBus* bus);

 private:
  u32 deviceNumber_;
  u32 productID_;
  nQVORB100::tGUID device_;
  tBus* bus_;
  std::atomic<u32> busUsers_{0};
};
}  // namespace nQVPAL100
