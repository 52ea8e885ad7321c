#pragma once
// The per-device client through which the framework reaches a device's library once the device is
// up, and the older operations it still forwards.
#include "framework/mrl/tDriverProxy.h"

namespace nQVMRL120 {
class QV_FRAMEWORK_API iDriverClient : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVMRL120::iDriverClient)
  ~iDriverClient() override = default;
  // Called once after creation with the framework's proxy of the device (the client keeps its own
  // duplicate).
  virtual void initialize(tDriverProxy& proxy, nQVMDBG100::tStatus2& status) = 0;
  virtual void checkDevice(nQVMDBG100::tStatus2& status) = 0;
  virtual void sendControlCode1(nQVMDBG100::tStatus2& status) = 0;
  // Another interface of the device by its class ID; null when the client has none.
  virtual nQVORB100::tObject* getInterface(const nQVORB100::tClassID* interfaceClass, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMRL120

namespace nQVMRL100 {
class QV_FRAMEWORK_API iDriverClientCompatibilityAdapter : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVMRL100::iDriverClientCompatibilityAdapter)
  ~iDriverClientCompatibilityAdapter() override = default;
  virtual void sendControlCode2(nQVMDBG100::tStatus2& status) = 0;
  virtual void sendControlCode3(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMRL100
