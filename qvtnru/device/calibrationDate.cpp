#include "qvtnru/device/calibrationDate.h"

#include <ctime>

#include "qvtnru/support/timeArithmetic.h"

namespace nQVTNR100 {
i64 oldCalibrationSeconds(u32 year, u32 month, u32 day, nQVMDBG100::tStatus2& status) {
  // The EEPROM's fields may hold anything: they become the int fields with the arithmetic done in
  // 32 bits, wrapping as the platform's int fields would instead of overflowing.
  std::tm date{};
  date.tm_mday = static_cast<int>(day);
  date.tm_mon = static_cast<int>(month - 1u);
  date.tm_year = static_cast<int>(year - 1900u);
  date.tm_isdst = 0;
  const i64 seconds = static_cast<i64>(std::mktime(&date)) + static_cast<i64>(nQVPAL100::kSecondsFrom1904To1970);
  tInt128 time{0, static_cast<u64>(seconds)};
  const tInt128 upper{0, 0x7FFFFFFFFFFFFFFFULL};
  const tInt128 lower{0, 0x8000000000000000ULL};
  i32 code = 0;
  roundToWholeChecked(upper, lower, time, code);
  status.setCode(code);
  return static_cast<i64>(time.high);
}
}  // namespace nQVTNR100
