#pragma once
// Adding report items to any status description. Each builds its report value, adds a copy of it
// under its key and destroys it; failures go to the status passed last (and then add nothing).
#include "framework/dbg/reportables.h"

namespace nQVTNR100::nQVMORWEN_1_0 {
// Keys of the framework's report-item catalogue.
inline constexpr i32 kReportKeyAllowedValues = 19;
inline constexpr i32 kReportKeyConflictingValue = 25;
inline constexpr i32 kReportKeyRejectedValue = 36;
inline constexpr i32 kReportKeyAttribute = 43;
inline constexpr i32 kReportKeyValue = 83;
inline constexpr i32 kReportKeyMaximum = 115;
inline constexpr i32 kReportKeyMinimum = 116;

// Builds the report value R(args..., status) and adds it under `key`.
template <class R, class... A>
void addReportValue(nQVMDBG100::tStatus2Description& description, i32 key, nQVMDBG100::tStatus2& status,
                    const A&... args) {
  if (status.isFatal()) return;
  R value(args..., status);
  description.addReportItem(key, value, status);
}

// A header item: `key` names a heading of the report and carries no value (an empty list).
void addHeaderItem(i32 key, nQVMDBG100::tStatus2Description& description, nQVMDBG100::tStatus2& status);
// key: the attribute, by its ID.
void addPropertyIDReportItem(i32 key, u32 attributeID, nQVMDBG100::tStatus2Description& description,
                             nQVMDBG100::tStatus2& status);
// key: the enumeration value of the attribute.
void addEnumReportItem(i32 key, u32 attributeID, i32 value, nQVMDBG100::tStatus2Description& description,
                       nQVMDBG100::tStatus2& status);
// 19: the enumeration values of the attribute.
void addEnumListReportItem(u32 attributeID, const nQVPAL100::tVector<i32>& values,
                           nQVMDBG100::tStatus2Description& description, nQVMDBG100::tStatus2& status);
// 83: the enumeration value of the attribute; a negative value as the unsigned number of its 32 bits.
void addEnumValueItem(u32 attributeID, i32 value, nQVMDBG100::tStatus2Description& description,
                      nQVMDBG100::tStatus2& status);
void addStringReportItem(i32 key, nQVPAL100::tWString value, nQVMDBG100::tStatus2Description& description,
                         nQVMDBG100::tStatus2& status);
void addDoubleReportItem(i32 key, f64 value, nQVMDBG100::tStatus2Description& description,
                         nQVMDBG100::tStatus2& status);
// 19: the doubles.
void addDoubleListReportItem(const nQVPAL100::tVector<f64>& values, nQVMDBG100::tStatus2Description& description,
                             nQVMDBG100::tStatus2& status);
}  // namespace nQVTNR100::nQVMORWEN_1_0
