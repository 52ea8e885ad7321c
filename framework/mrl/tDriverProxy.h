#pragma once
// The framework's handle on one device's lower driver, handed to the device entry objects: the
// device GUID, the host the device is on (empty: this host) and the control codes, which go to the
// driver broker. A duplicate is a new proxy for the same device, owned by whoever asked for it.
#include "framework/mrl/tDriverBroker.h"
#include "framework/orb/tObject.h"
#include "framework/pal/tBasicString.h"

namespace nQVMRL100 {
class QV_FRAMEWORK_API tDriverProxy : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVMRL100::tDriverProxy)
  // `hostName` null or empty: this host. -50352 when the name cannot be stored.
  tDriverProxy(const nQVORB100::tGUID& device, const char* hostName, nQVMDBG100::tStatus2& status);
  ~tDriverProxy() override = default;

  // Null under an incoming error, and with -50352 when no copy can be made.
  virtual tDriverProxy* duplicate(nQVMDBG100::tStatus2& status) const;
  virtual void control(u32 code, tFixedSizeControlParameterBlock* input, tFixedSizeControlParameterBlock* output,
                       nQVMDBG100::tStatus2& status);
  // The null GUID under an incoming error.
  virtual nQVORB100::tGUID getDeviceGUID(nQVMDBG100::tStatus2& status) const;
  // "" under an incoming error.
  virtual const char* getHostName(nQVMDBG100::tStatus2& status) const;

  // A copy whose host name could not be stored is marked failed.
  tDriverProxy(const tDriverProxy& other);
  bool failed() const { return host_.failed(); }

 private:
  nQVORB100::tGUID device_;
  nQVPAL100::tString host_;
};
}  // namespace nQVMRL100

namespace nQVMRL120 {
// The proxy the device client and the calibration managers hold; the same operations.
class QV_FRAMEWORK_API tDriverProxy : public nQVMRL100::tDriverProxy {
 public:
  QV_INTERFACE(nQVMRL120::tDriverProxy)
  tDriverProxy(const nQVORB100::tGUID& device, const char* hostName, nQVMDBG100::tStatus2& status)
      : nQVMRL100::tDriverProxy(device, hostName, status) {}
  tDriverProxy(const tDriverProxy& other) = default;
  tDriverProxy* duplicate(nQVMDBG100::tStatus2& status) const override;
};
}  // namespace nQVMRL120
