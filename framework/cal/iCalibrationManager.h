#pragma once
// The framework's calibration manager of a device, as the device client hands it out.
#include "framework/mrl/tDriverProxy.h"

namespace nQVCAL100 {
class QV_FRAMEWORK_API iCalibrationManager : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVCAL100::iCalibrationManager)
  ~iCalibrationManager() override = default;
  // Binds the manager to the device of `proxy`; called once, right after the manager is created.
  virtual void attach(nQVMRL120::tDriverProxy& proxy, nQVMDBG100::tStatus2& status) = 0;
};

// Whoever builds, keeps and releases a device's calibration manager.
class QV_FRAMEWORK_API iCalibrationManagerBroker : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVCAL100::iCalibrationManagerBroker)
  ~iCalibrationManagerBroker() override = default;
  // The device's manager, built and attached on first request; null under an error.
  virtual iCalibrationManager* getCalibrationManager(nQVMDBG100::tStatus2& status) = 0;
  // Destroys the manager; the next request builds a new one.
  virtual void releaseCalibrationManager() = 0;
};
}  // namespace nQVCAL100
