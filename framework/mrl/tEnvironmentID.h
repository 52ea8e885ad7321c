#pragma once
// The driver runtime layer's environment identifier: kind (1 user mode, 2 kernel mode), a value and
// a name.
#include "framework/orb/iObjectStream.h"
#include "framework/pal/tBasicString.h"

namespace nQVMRL100 {
class QV_FRAMEWORK_API tEnvironmentID {
 public:
  tEnvironmentID() = default;
  tEnvironmentID(u32 environment, u32 value, nQVMDBG100::tStatus2& status);

  u32 getEnvironment() const { return environment_; }
  u32 getValue() const { return value_; }
  const nQVPAL100::tString& getName() const { return name_; }
  bool operator==(const tEnvironmentID& o) const {
    return environment_ == o.environment_ && value_ == o.value_ && name_ == o.name_;
  }

 private:
  u32 environment_ = 0;
  u32 value_ = 0;
  nQVPAL100::tString name_;
};
}  // namespace nQVMRL100
