#pragma once
// The framework's typed values: one value of an attribute (a number, or a list of numbers or
// strings) behind the common interface iValue, as attribute answers carry them.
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

template <class T>
struct tValueTraits;
template <>
struct tValueTraits<u32> {
  static constexpr eValueType kType = eValueType::kU32;
};
template <>
struct tValueTraits<i32> {
  static constexpr eValueType kType = eValueType::kI32;
};
template <>
struct tValueTraits<f64> {
  static constexpr eValueType kType = eValueType::kF64;
};
template <>
struct tValueTraits<tF64List> {
  static constexpr eValueType kType = eValueType::kF64List;
};
template <>
struct tValueTraits<tI32List> {
  static constexpr eValueType kType = eValueType::kI32List;
};
template <>
struct tValueTraits<tStringList> {
  static constexpr eValueType kType = eValueType::kStringList;
};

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

  eValueType getType() const override { return tValueTraits<T>::kType; }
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
