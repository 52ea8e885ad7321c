#pragma once
// The driver runtime layer's environment identifier: kind (1 user mode, 2 kernel mode), a value and
// a name. Built, copied and destroyed inline; externalized by the layer.
#include "framework/orb/iObjectStream.h"
#include "framework/orb/tClass.h"
#include "framework/pal/tBasicString.h"

namespace nQVMRL100 {
class QV_FRAMEWORK_API tEnvironmentID : public virtual nQVORB100::tObject, public virtual nQVORB100::iExternalizable {
 public:
  QV_CLASS(nQVMRL100::tEnvironmentID)
  // Environment 0, value 0, empty name; a name that fails to allocate is not reported.
  tEnvironmentID() = default;
  // Empty name; one that fails to allocate raises -50352.
  tEnvironmentID(u32 environment, u32 value, nQVMDBG100::tStatus2& status) : environment_(environment), value_(value) {
    if (name_.failed() && status.isNotFatal())
      status._allocateImplementationObject(nQVPAL100::kStatusMemoryFull, "qvtnru", kSource, 0);  // no line named
  }
  tEnvironmentID(const tEnvironmentID& other)
      : nQVORB100::tObject(), nQVORB100::iExternalizable(), environment_(other.environment_), value_(other.value_),
        name_(other.name_) {}
  // A failed name copy is not reported.
  tEnvironmentID& operator=(const tEnvironmentID& other) {
    if (this == &other) return *this;
    environment_ = other.environment_;
    value_ = other.value_;
    name_ = other.name_;
    return *this;
  }
  ~tEnvironmentID() override = default;

  u32 getEnvironment() const { return environment_; }
  u32 getValue() const { return value_; }
  const nQVPAL100::tString& getName() const { return name_; }
  bool operator==(const tEnvironmentID& o) const {
    return environment_ == o.environment_ && value_ == o.value_ && name_ == o.name_;
  }

  // The environment (U32), the value (U32), the name's length (U32) and bytes (U8 each).
  void writeExternal(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) const override;
  void readExternal(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status) override;

 private:
  static constexpr const char* kSource = "includes/qvmrl/tEnvironmentID";
  u32 environment_ = 0;
  u32 value_ = 0;
  nQVPAL100::tString name_;
};
}  // namespace nQVMRL100
