#pragma once
// Where the framework's Tarn Series EEPROM supervisor keeps each thing in a board's EEPROM (byte
// addresses). The emulated boards build their factory images on the same layout.
//
//   0x000-0x1FF  free bytes, reached only by byte requests (marker bytes 370/371, run bytes 382/383)
//   0x200-0x2FF  information fields 0-63, u32 each
//   0x300-0x37F  working calibration constants 0-63, u16 each (self-calibration's set)
//   0x380-0x3FF  external-calibration constants 0-63, u16 each (absent in the old layout)
//   0x400        self-calibration time, 0x408 external-calibration time: i64 seconds since 1904
//   0x410        user text record, 10 bytes
//   0x420-0x43F  the two password records (0x420, 0x430), never reached by byte requests
//   0x440-0x7FF  free bytes
// Every value is little-endian.
#include "framework/pal/tTypes.h"

namespace nQVTNR100 {
struct tTarnSeriesEEPROMLayout {
  static constexpr u32 kSize = 2048;

  static constexpr u32 kInfoFieldBase = 0x200;
  static constexpr u32 kInfoFieldCount = 64;
  static constexpr u32 kWorkingConstantBase = 0x300;
  static constexpr u32 kExternalConstantBase = 0x380;
  static constexpr u32 kConstantCount = 64;
  static constexpr u32 kSelfCalibrationTime = 0x400;
  static constexpr u32 kExternalCalibrationTime = 0x408;
  static constexpr u32 kRecordSize = 10;
  static constexpr u32 kTextRecord = 0x410;
  static constexpr u32 kPasswordRecord = 0x420;
  static constexpr u32 kAlternatePasswordRecord = 0x430;
  static constexpr u32 kProtectedBegin = 0x420;
  static constexpr u32 kProtectedEnd = 0x440;

  // The marker bytes 'e' (370) and 'b' (371): the external-calibration set is to become the working
  // set at the next bring-up.
  static constexpr u32 kMarkerLow = 370;
  static constexpr u32 kMarkerHigh = 371;

  // Information fields with a meaning.
  static constexpr u32 kFieldYear = 3;   // old layout: calibration date
  static constexpr u32 kFieldMonth = 4;  // 1-12
  static constexpr u32 kFieldDay = 5;
  static constexpr u32 kFieldLayoutLevel = 7;  // below 11: the old layout (no external set)
  static constexpr u32 kFieldADCBits = 13;
  static constexpr u32 kFieldExternalTemperature = 40;  // sensor code at the last external calibration
  static constexpr u32 kFieldSelfTemperature = 41;
  static constexpr u32 kFieldRunCount = 42;  // calibration runs recorded (request 268)
  static constexpr u32 kNewLayoutLevel = 11;

  // Calibration constants with a meaning.
  static constexpr u32 kConstantReference = 9;
  static constexpr u32 kConstantOldTemperature = 10;  // old layout: degrees Celsius in the low byte
  static constexpr u32 kFirstCaldacConstant = 20;
  static constexpr u32 kLastCaldacConstant = 55;

  static constexpr u32 infoField(u32 index) { return kInfoFieldBase + 4 * index; }
  static constexpr u32 workingConstant(u32 index) { return kWorkingConstantBase + 2 * index; }
  static constexpr u32 externalConstant(u32 index) { return kExternalConstantBase + 2 * index; }
};
static_assert(tTarnSeriesEEPROMLayout::kExternalConstantBase ==
              tTarnSeriesEEPROMLayout::workingConstant(tTarnSeriesEEPROMLayout::kConstantCount));
static_assert(tTarnSeriesEEPROMLayout::kAlternatePasswordRecord + tTarnSeriesEEPROMLayout::kRecordSize <=
              tTarnSeriesEEPROMLayout::kProtectedEnd);
}  // namespace nQVTNR100
