#pragma once
// The library's plain exports for EEPROM bytes and caldacs of a device named by its framework name
// (a NUL-terminated narrow string): each call looks the device up in the hardware configuration,
// builds its own EEPROM or serial-DAC runtime manager for this host, makes one access and tears the
// manager down. A null or unknown name makes nothing happen; only writeCaldac reports.
#include "framework/pal/tTypes.h"

extern "C" {
QV_EXPORT void writeEEPROM(const char* deviceName, u32 address, u8 value);
// The byte at the low 16 bits of `address`; 0 on any failure.
QV_EXPORT u8 readEEPROM(const char* deviceName, u32 address);
// `caldac` is a caldac number (20 to 55).
QV_EXPORT void writeSerialDAC(const char* deviceName, i32 caldac, u16 value);
// `index` counts the caldacs with EEPROM constants: 0-13 caldacs 20-33, 14-33 caldacs 36-55. The
// status code: 0, or the error (-50003 for another index).
QV_EXPORT i32 writeCaldac(const char* deviceName, i32 index, u16 value);
}

namespace nQVTNR100 {
// Start-up's end of the hardware configuration the exports share: given back at unload.
void releaseExportsHardwareConfiguration();
}  // namespace nQVTNR100
