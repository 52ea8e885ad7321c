#pragma once
// The first object of a device-support library that the framework creates for a device: created by
// class name when the device is brought up, initialized once with the device's driver proxy and
// destroyed through the broker afterwards.
#include "framework/mrl/tDriverProxy.h"

namespace nQVMRL100 {
class QV_FRAMEWORK_API iDriverInitializer : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVMRL100::iDriverInitializer)
  ~iDriverInitializer() override = default;
  virtual void initialize(tDriverProxy& proxy, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMRL100
