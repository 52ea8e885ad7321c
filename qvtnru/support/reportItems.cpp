/*
 * Adds single items to a status description. Each function picks the reportable type that fits its
 * value and hands over to addReportValue, which does nothing under a fatal status. Callers can
 * therefore make several calls on one status without checks in between. The list functions and
 * addEnumValueItem fix their key; the others take it from the caller.
 */
#include "qvtnru/support/reportItems.h"

namespace nQVTNR100::nQVMORWEN_1_0 {
using nQVMDBG100::tEnumPropertyReportable;
using nQVMDBG100::tIntrinsicTypeReportable;

// addReportItem needs a value object even for a heading, so an empty u32 list fills that place.
void addHeaderItem(i32 key, nQVMDBG100::tStatus2Description& description, nQVMDBG100::tStatus2& status) {
  addReportValue<tIntrinsicTypeReportable<u32>>(description, key, status, nQVPAL100::tVector<u32>());
}

void addPropertyIDReportItem(i32 key, u32 attributeID, nQVMDBG100::tStatus2Description& description,
                             nQVMDBG100::tStatus2& status) {
  addReportValue<nQVMDBG100::tPropertyIDReportable>(description, key, status, attributeID);
}

void addEnumReportItem(i32 key, u32 attributeID, i32 value, nQVMDBG100::tStatus2Description& description,
                       nQVMDBG100::tStatus2& status) {
  addReportValue<tEnumPropertyReportable>(description, key, status, attributeID, value);
}

// Uses the same reportable type as a single enumeration value, but built from the whole vector, so
// the list becomes one item under one key.
void addEnumListReportItem(u32 attributeID, const nQVPAL100::tVector<i32>& values,
                           nQVMDBG100::tStatus2Description& description, nQVMDBG100::tStatus2& status) {
  addReportValue<tEnumPropertyReportable>(description, kReportKeyAllowedValues, status, attributeID, values);
}

void addEnumValueItem(u32 attributeID, i32 value, nQVMDBG100::tStatus2Description& description,
                      nQVMDBG100::tStatus2& status) {
  // Negative values are reported as plain numbers without the attribute: -1 appears as 4294967295.
  if (value >= 0)
    addReportValue<tEnumPropertyReportable>(description, kReportKeyValue, status, attributeID, value);
  else
    addReportValue<tIntrinsicTypeReportable<u32>>(description, kReportKeyValue, status, static_cast<u32>(value));
}

void addStringReportItem(i32 key, nQVPAL100::tWString value, nQVMDBG100::tStatus2Description& description,
                         nQVMDBG100::tStatus2& status) {
  addReportValue<tIntrinsicTypeReportable<nQVPAL100::tWString>>(description, key, status, value);
}

void addDoubleReportItem(i32 key, f64 value, nQVMDBG100::tStatus2Description& description,
                         nQVMDBG100::tStatus2& status) {
  addReportValue<tIntrinsicTypeReportable<f64>>(description, key, status, value);
}

// The doubles go in as one item too, and need no attribute ID because they are plain numbers.
void addDoubleListReportItem(const nQVPAL100::tVector<f64>& values, nQVMDBG100::tStatus2Description& description,
                             nQVMDBG100::tStatus2& status) {
  addReportValue<tIntrinsicTypeReportable<f64>>(description, kReportKeyAllowedValues, status, values);
}
}  // namespace nQVTNR100::nQVMORWEN_1_0
