#pragma once
// Descriptions of a value outside its allowed range. Their constructors add the items with the
// caller's status; when that then holds -50352 the description is incomplete and the raise site
// keeps the allocation failure in place of its own error.
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNR100::nQVMORWEN_1_0 {
// A value outside [minimum, maximum]: items 43 (attribute), 36 (value), 115 (maximum), 116 (minimum).
// T is u64 or f64. Callers pass the smaller bound as the minimum.
template <class T>
class tContinuousRangeErrorDescription : public tGenericStatusDescription {
 public:
  QV_INTERFACE(nQVTNR100::nQVMORWEN_1_0::tContinuousRangeErrorDescription<T>)
  tContinuousRangeErrorDescription(const T& value, u32 attributeID, const T& minimum, const T& maximum,
                                   nQVMDBG100::tStatus2& status);
};

// A value not among the allowed ones: items 43 (attribute), 36 (value), 19 (allowed values). T is i32
// (enumeration values of the attribute), f64 or the case-insensitive wide string (copies of the texts).
template <class T>
class tDiscreteRangeErrorDescription : public tGenericStatusDescription {
 public:
  QV_INTERFACE(nQVTNR100::nQVMORWEN_1_0::tDiscreteRangeErrorDescription<T>)
  tDiscreteRangeErrorDescription(const T& value, u32 attributeID, const nQVPAL100::tVector<T>& allowed,
                                 nQVMDBG100::tStatus2& status);
};

extern template class tContinuousRangeErrorDescription<u64>;
extern template class tContinuousRangeErrorDescription<f64>;
extern template class tDiscreteRangeErrorDescription<i32>;
extern template class tDiscreteRangeErrorDescription<f64>;
extern template class tDiscreteRangeErrorDescription<nQVTVXS100::tCaseInsensitiveBasicString>;
}  // namespace nQVTNR100::nQVMORWEN_1_0
