#pragma once
// The register map of a Tarn Series board's calibration circuit (bus window 2): the serial bus of
// its caldacs, the scan memory of its calibration multiplexer and the switches of its analog
// outputs. 16-bit registers, byte offsets.
#include "framework/pal/tTypes.h"

namespace nQVMRL110 {
struct tCalibrationWindow {
  static constexpr u32 kWindowIndex = 2;
  static constexpr u32 kSize = 0x40;

  static constexpr u32 kCaldacNumber = 0x00;       // write: the caldac the next latch or preset reaches
  static constexpr u32 kCaldacData = 0x02;         // write: latch the low bits into it; read: its code
  static constexpr u32 kCaldacStatus = 0x04;       // read: bit 0 the last latch or preset named no caldac
  static constexpr u32 kCaldacPreset = 0x06;       // write: the selected caldac to mid-scale
  static constexpr u32 kScanControl = 0x10;        // write 1: clear the scan memory
  static constexpr u32 kScanPositive = 0x12;       // the entry's positive input code
  static constexpr u32 kScanNegative = 0x14;       // its negative input code
  static constexpr u32 kScanRangeLow = 0x16;       // the high end of its range in microvolts, low word
  static constexpr u32 kScanRangeHigh = 0x18;      // and high word
  static constexpr u32 kScanFlags = 0x1A;          // bit 0: a unipolar range
  static constexpr u32 kScanAppend = 0x1C;         // write: append the entry; read: the number of entries
  static constexpr u32 kScanReplace = 0x1E;        // write n: the entry replaces entry n
  static constexpr u32 kAOPolarity = 0x20;         // bit d: DAC d in unipolar (straight binary) coding
  static constexpr u32 kAOGroundReference = 0x22;  // bit 0: the AO ground reference switched on
  // Read: conversions of the scan memory since the acquisition restarted it, before the last
  // replace; 48 bits, low word first.
  static constexpr u32 kScanReplacedLow = 0x24;
  static constexpr u32 kScanReplacedMiddle = 0x26;
  static constexpr u32 kScanReplacedHigh = 0x28;

  static constexpr u32 kScanFlagUnipolar = 1;
};
}  // namespace nQVMRL110
