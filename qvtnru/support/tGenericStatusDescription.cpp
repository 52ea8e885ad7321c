/*
 * Builds report items from numbers, GUIDs and attribute values and adds them to the description
 * under an integer key. Each adder passes on the description itself and the member `status`, so a
 * caller gets no error back and has to ask getMemberStatus. The three attribute adders write two
 * items in a fixed order, the attribute's ID before its value.
 */
#include "qvtnru/support/tGenericStatusDescription.h"

#include "qvtnru/support/reportItems.h"

namespace nQVTNR100::nQVMORWEN_1_0 {
using nQVMDBG100::tIntrinsicTypeReportable;
using nQVMDBG100::tPropertyIDReportable;

void tGenericStatusDescription::addDoubleItem(i32 key, f64 value) {
  addReportValue<tIntrinsicTypeReportable<f64>>(*this, key, status, value);
}

void tGenericStatusDescription::addU32Item(i32 key, u32 value) {
  addReportValue<tIntrinsicTypeReportable<u32>>(*this, key, status, value);
}

void tGenericStatusDescription::addU64Item(i32 key, u64 value) {
  addReportValue<tIntrinsicTypeReportable<u64>>(*this, key, status, value);
}

void tGenericStatusDescription::addPropertyIDItem(i32 key, u32 attributeID) {
  addReportValue<tPropertyIDReportable>(*this, key, status, attributeID);
}

void tGenericStatusDescription::addGUIDItem(i32 key, const nQVORB100::tGUID& guid) {
  addReportValue<nQVMDBG100::tGUIDReportable>(*this, key, status, guid);
}

void tGenericStatusDescription::addPropertyEnumValue(u32 attributeID, const i32& value) {
  // The status is not looked at between the two calls, so the value item is attempted even when
  // the ID item has failed.
  addPropertyIDItem(kReportKeyAttribute, attributeID);
  addEnumReportItem(kReportKeyValue, attributeID, value, *this, status);
}

void tGenericStatusDescription::addPropertyStringValue(u32 attributeID, const nQVPAL100::tWString& value) {
  addPropertyIDItem(kReportKeyAttribute, attributeID);
  addStringReportItem(kReportKeyValue, value, *this, status);
}

void tGenericStatusDescription::addPropertyDoubleValue(u32 attributeID, const f64& value) {
  addPropertyIDItem(kReportKeyAttribute, attributeID);
  addDoubleItem(kReportKeyValue, value);
}
}  // namespace nQVTNR100::nQVMORWEN_1_0
