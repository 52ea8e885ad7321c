#pragma once
// The remoting calibration manager's one setting that the device client makes after the attach: the
// class of the manager that the device's host is to create.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"

namespace nQVTNR100 {
class iRemoteManagerClass : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVTNR100::iRemoteManagerClass)
  ~iRemoteManagerClass() override = default;
  virtual void setRemoteManagerClass(const char* className, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVTNR100
