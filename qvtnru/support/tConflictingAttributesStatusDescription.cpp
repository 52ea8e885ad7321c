/*
 * Records attributes with conflicting values in a status description, each as an attribute item
 * followed by a value item. The numeric and string adders share one template and differ only in
 * the reportable type that wraps the value, while enumerations take a separate route. Errors
 * collect in the description's member status, so callers must read that to notice a failed add.
 */
#include "qvtnru/support/tConflictingAttributesStatusDescription.h"

#include "qvtnru/support/reportItems.h"

namespace nQVTNR100::nQVMORWEN_1_0 {
namespace {
// R has to be named by the caller, as it appears in no parameter; V is deduced from the value.
template <class R, class V>
void addAttribute(nQVMDBG100::tStatus2Description& description, nQVMDBG100::tStatus2& status, u32 attributeID,
                  const V& value) {
  addReportValue<nQVMDBG100::tPropertyIDReportable>(description, kReportKeyAttribute, status, attributeID);
  addReportValue<R>(description, kReportKeyConflictingValue, status, value);
}
}  // namespace

void tConflictingAttributesStatusDescription::addEnumAttribute(u32 attributeID, i32 value) {
  addReportValue<nQVMDBG100::tPropertyIDReportable>(*this, kReportKeyAttribute, status, attributeID);
  // Unlike the other value items, this one also receives the attribute, since a bare integer does
  // not tell which enumeration it belongs to.
  addEnumReportItem(kReportKeyConflictingValue, attributeID, value, *this, status);
}

void tConflictingAttributesStatusDescription::addU32Attribute(u32 attributeID, u32 value) {
  addAttribute<nQVMDBG100::tIntrinsicTypeReportable<u32>>(*this, status, attributeID, value);
}

void tConflictingAttributesStatusDescription::addDoubleAttribute(u32 attributeID, f64 value) {
  addAttribute<nQVMDBG100::tIntrinsicTypeReportable<f64>>(*this, status, attributeID, value);
}

void tConflictingAttributesStatusDescription::addU64Attribute(u32 attributeID, u64 value) {
  addAttribute<nQVMDBG100::tIntrinsicTypeReportable<u64>>(*this, status, attributeID, value);
}

void tConflictingAttributesStatusDescription::addStringAttribute(u32 attributeID, const nQVPAL100::tWString& value) {
  addAttribute<nQVMDBG100::tIntrinsicTypeReportable<nQVPAL100::tWString>>(*this, status, attributeID, value);
}
}  // namespace nQVTNR100::nQVMORWEN_1_0
