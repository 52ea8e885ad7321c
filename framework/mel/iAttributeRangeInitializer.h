#pragma once
// Installs defaults and legal ranges into the attributes a provider gives.
#include "framework/dbg/tStatus2.h"
#include "framework/mel/iAttributeProvider.h"

namespace nQVMEL200 {
class QV_FRAMEWORK_API iAttributeRangeInitializer : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMEL200::iAttributeRangeInitializer)
  ~iAttributeRangeInitializer() override = default;
  virtual void initialize(iAttributeProvider* provider, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMEL200
