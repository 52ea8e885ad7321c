#pragma once
// Which EEPROM access mode each device's EEPROM primitive is started in, as the EEPROM supervisor
// reports it, for the framework's supervisors that read calibration constants (the caldac bags
// reload from the set that mode reads and writes).
#include "framework/orb/tGUID.h"

namespace nQVTNR100 {
// `owner` (an EEPROM supervisor) is started in `mode` for `device`, or no longer started.
QV_FRAMEWORK_API void noteEEPROMAccess(const void* owner, const nQVORB100::tGUID& device, i32 mode, bool started);
// The mode of a started EEPROM primitive of the device (the last started when several are); 0 when
// none is started.
QV_FRAMEWORK_API i32 startedEEPROMMode(const nQVORB100::tGUID& device);
}  // namespace nQVTNR100
