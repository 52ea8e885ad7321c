#pragma once
// The framework's typed values: one value of an attribute (a number, or a list of numbers or
// strings) behind the common interface iValue, as attribute answers carry them.
#include <type_traits>

#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/orb/tClass.h"
#include "framework/pal/tBasicString.h"
#include "framework/pal/tVector.h"

namespace nQVAVL100 {
enum class eValueType : u32 {
  kU32 = 1,
  kI32 = 2,
  kF64 = 3,
  kF64List = 4,
  kI32List = 5,
  kStringList = 6,
};

using tF64List = nQVPAL100::tVector<f64>;
using tI32List = nQVPAL100::tVector<i32>;
using tStringList = nQVPAL100::tVector<nQVTVXS100::tCaseInsensitiveBasicString>;

class QV_FRAMEWORK_API iValue : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVAVL100::iValue)
  ~iValue() override = default;
  virtual eValueType getType() const = 0;
  // A copy on the platform allocator; null when it cannot allocate (a list copy that failed counts).
  virtual iValue* cloneValue() const = 0;
  // Text form: "3", "-2", "20000000", "333333.3333333333" (shortest round trip; exponent form
  // below 1e-6 and from 1e17 on), lists as
  // "[10083, 10078]" and ["ai0", "ai1"]; an empty list is "[]".
  virtual nQVPAL100::tString toText() const = 0;
};

// The type tag of a value type.
template <class T>
constexpr eValueType valueTypeOf() {
  if constexpr (std::is_same_v<T, u32>) return eValueType::kU32;
  if constexpr (std::is_same_v<T, i32>) return eValueType::kI32;
  if constexpr (std::is_same_v<T, f64>) return eValueType::kF64;
  if constexpr (std::is_same_v<T, tF64List>) return eValueType::kF64List;
  if constexpr (std::is_same_v<T, tI32List>) return eValueType::kI32List;
  if constexpr (std::is_same_v<T, tStringList>) return eValueType::kStringList;
}

template <class T>
class QV_FRAMEWORK_API tValue : public iValue {
 public:
  QV_CLASS(nQVAVL100::tValue<T>)
  tValue() = default;
  explicit tValue(const T& value) : value_(value) {}
  explicit tValue(T&& value) : value_(static_cast<T&&>(value)) {}
  tValue(const tValue& other) : nQVORB100::tObject(), iValue(), value_(other.value_) {}
  tValue& operator=(const tValue& other) {
    value_ = other.value_;
    return *this;
  }

  const T& get() const { return value_; }
  T& get() { return value_; }

  eValueType getType() const override { return valueTypeOf<T>(); }
  iValue* cloneValue() const override;
  nQVPAL100::tString toText() const override;

 private:
  T value_{};
};

extern template class tValue<u32>;
extern template class tValue<i32>;
extern template class tValue<f64>;
extern template class tValue<tF64List>;
extern template class tValue<tI32List>;
extern template class tValue<tStringList>;
}  // namespace nQVAVL100
