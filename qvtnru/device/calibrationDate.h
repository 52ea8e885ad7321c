#pragma once
// The calendar date of the EEPROM's old calibration layout as a calibration time.
#include "framework/dbg/tStatus2.h"

namespace nQVTNR100 {
// Midnight of the date (month 1-12) taken as local time with the daylight-saving flag 0, in whole
// seconds since 1904-01-01, through the 64.64 rounding to whole seconds (-50175 outside the signed
// 64-bit range).
i64 oldCalibrationSeconds(u32 year, u32 month, u32 day, nQVMDBG100::tStatus2& status);
}  // namespace nQVTNR100
