#pragma once
// The framework's calibration context: values keyed by attribute ID, in ascending order of the IDs,
// that a caller hands to a calibration manager. The typed lookups are compiled into their user.
#include "framework/avl/tValue.h"
#include "framework/dbg/tStatus2.h"
#include "framework/pal/tVector.h"

namespace nQVCAL100 {
inline constexpr i32 kStatusAttributeMissing = -50150;
// The one attribute read as a double.
inline constexpr i32 kAttributeReferenceVolts = 8960;

class QV_FRAMEWORK_API tCalibrationContext {
 public:
  tCalibrationContext() = default;
  ~tCalibrationContext();
  tCalibrationContext(const tCalibrationContext&) = delete;
  tCalibrationContext& operator=(const tCalibrationContext&) = delete;

  // Keeps a copy of `value` under `id`, in place of one stored there; false when it cannot allocate.
  bool set(i32 id, const nQVAVL100::iValue& value);
  // The value at the lowest ID not below `id` when that ID is `id`; else null.
  const nQVAVL100::iValue* find(i32 id) const;

  // The value under `id` as a 32-bit signed integer; -50150 and -1 when none is stored.
  i32 getI32Attribute(i32 id, nQVMDBG100::tStatus2& status) const;
  // The value under 8960 as a double; -50150 and 0.0 when none is stored.
  f64 getF64Attribute(nQVMDBG100::tStatus2& status) const;

 private:
  struct tEntry {
    i32 id;
    nQVAVL100::iValue* value;
  };
  u32 lowerBound(i32 id) const;
  nQVPAL100::tVector<tEntry> entries_;
};

// The conversion of a stored value to a number type: numbers convert as C++ converts them; a list
// stores -50150 and gives 0.
template <class T>
T convertValue(const nQVAVL100::iValue& value, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return T{};
  switch (value.getType()) {
    case nQVAVL100::eValueType::kU32:
      return static_cast<T>(static_cast<const nQVAVL100::tValue<u32>&>(value).get());
    case nQVAVL100::eValueType::kI32:
      return static_cast<T>(static_cast<const nQVAVL100::tValue<i32>&>(value).get());
    case nQVAVL100::eValueType::kF64:
      return static_cast<T>(static_cast<const nQVAVL100::tValue<f64>&>(value).get());
    default:
      status.setCode(kStatusAttributeMissing);
      return T{};
  }
}

inline i32 tCalibrationContext::getI32Attribute(i32 id, nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return -1;
  const nQVAVL100::iValue* value = find(id);
  if (!value) {
    status._allocateImplementationObject(kStatusAttributeMissing, "qvtnru", "includes/qvcal/tCalibrationContext", 308);
    return -1;
  }
  return convertValue<i32>(*value, status);
}

inline f64 tCalibrationContext::getF64Attribute(nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return 0.0;
  const nQVAVL100::iValue* value = find(kAttributeReferenceVolts);
  if (!value) {
    status._allocateImplementationObject(kStatusAttributeMissing, "qvtnru", "includes/qvcal/tCalibrationContext", 444);
    return 0.0;
  }
  return convertValue<f64>(*value, status);
}
}  // namespace nQVCAL100
