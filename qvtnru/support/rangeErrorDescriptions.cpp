/*
 * Builds the descriptions attached to out-of-range errors, either with a minimum and maximum or
 * with a list of allowed values. The constructors add the attribute first, then the rejected
 * value, then the limits, all on the caller's status. Once that status is fatal the remaining
 * items are skipped, while those already added stay. For discrete ranges the type of the value
 * picks the addValueAndAllowed overload, which chooses the form of the report items.
 */
#include "qvtnru/support/rangeErrorDescriptions.h"

#include "qvtnru/support/reportItems.h"

namespace nQVTNR100::nQVMORWEN_1_0 {
using nQVMDBG100::tEnumPropertyReportable;
using nQVMDBG100::tIntrinsicTypeReportable;
using nQVMDBG100::tPropertyIDReportable;
using nQVMDBG100::tStatus2;
using nQVMDBG100::tStatus2Description;
using nQVPAL100::tWString;
using nQVTVXS100::tCaseInsensitiveBasicString;

template <class T>
tContinuousRangeErrorDescription<T>::tContinuousRangeErrorDescription(const T& value, u32 attributeID,
                                                                      const T& minimum, const T& maximum,
                                                                      tStatus2& status) {
  addReportValue<tPropertyIDReportable>(*this, kReportKeyAttribute, status, attributeID);
  addReportValue<tIntrinsicTypeReportable<T>>(*this, kReportKeyRejectedValue, status, value);
  addReportValue<tIntrinsicTypeReportable<T>>(*this, kReportKeyMaximum, status, maximum);
  addReportValue<tIntrinsicTypeReportable<T>>(*this, kReportKeyMinimum, status, minimum);
}

namespace {
// Enumeration values are reported together with their attribute ID, which says what enumeration
// the numbers belong to.
void addValueAndAllowed(tStatus2Description& d, u32 attributeID, const i32& value,
                        const nQVPAL100::tVector<i32>& allowed, tStatus2& status) {
  addReportValue<tEnumPropertyReportable>(d, kReportKeyRejectedValue, status, attributeID, value);
  addReportValue<tEnumPropertyReportable>(d, kReportKeyAllowedValues, status, attributeID, allowed);
}

// A double needs no attribute to be reported; the unnamed parameter keeps the call in the
// constructor template the same for the three overloads.
void addValueAndAllowed(tStatus2Description& d, u32, const f64& value, const nQVPAL100::tVector<f64>& allowed,
                        tStatus2& status) {
  addReportValue<tIntrinsicTypeReportable<f64>>(d, kReportKeyRejectedValue, status, value);
  addReportValue<tIntrinsicTypeReportable<f64>>(d, kReportKeyAllowedValues, status, allowed);
}

void addValueAndAllowed(tStatus2Description& d, u32, const tCaseInsensitiveBasicString& value,
                        const nQVPAL100::tVector<tCaseInsensitiveBasicString>& allowed, tStatus2& status) {
  addReportValue<tIntrinsicTypeReportable<tWString>>(d, kReportKeyRejectedValue, status,
                                                     static_cast<const tWString&>(value));
  // Avoids copying the allowed texts when the item could not be added anyway.
  if (status.isFatal()) return;
  nQVPAL100::tVector<tWString> texts;
  // The report item takes a vector of tWString, so the texts are copied into one first. The first
  // failed allocation ends the loop, and the list is then left out altogether rather than reported
  // in part.
  bool ok = texts.reserve(allowed.size());
  for (std::size_t i = 0; ok && i < allowed.size(); ++i) ok = texts.push_back(allowed[i]);
  if (!ok) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  addReportValue<tIntrinsicTypeReportable<tWString>>(d, kReportKeyAllowedValues, status, texts);
}
}  // namespace

template <class T>
tDiscreteRangeErrorDescription<T>::tDiscreteRangeErrorDescription(const T& value, u32 attributeID,
                                                                  const nQVPAL100::tVector<T>& allowed,
                                                                  tStatus2& status) {
  addReportValue<tPropertyIDReportable>(*this, kReportKeyAttribute, status, attributeID);
  addValueAndAllowed(*this, attributeID, value, allowed, status);
}

// The constructor templates are defined only in this source file, so other code can use just the
// types instantiated here. A new type needs a line here and an extern declaration in the header,
// and for the discrete form also an addValueAndAllowed overload.
template class tContinuousRangeErrorDescription<u64>;
template class tContinuousRangeErrorDescription<f64>;
template class tDiscreteRangeErrorDescription<i32>;
template class tDiscreteRangeErrorDescription<f64>;
template class tDiscreteRangeErrorDescription<tCaseInsensitiveBasicString>;
}  // namespace nQVTNR100::nQVMORWEN_1_0
