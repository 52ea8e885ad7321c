#pragma once
// The timing chip's hardware-timed acquisition engine as its window (bus window 1) shows it, at
// offsets after the chip's indirect, status, strobe and selector-bank registers. 32-bit values are
// two 16-bit registers, low half first; reading the low half of the scan counter latches the high.
//
// The first sample clock comes start delay ticks of the sample timebase after the start, then one
// every sample divisor ticks; each starts a scan: the scan memory converted repeat times over (0
// counts as 1), the first conversion delay ticks of the convert timebase after the sample clock
// and then one every convert divisor ticks, each into the FIFO. A finite acquisition stops after scan count scans; 0 runs
// until stopped. Arming starts it at once, or at the start trigger the selector bank routes.
// While the FIFO holds at least the threshold (0: never) the chip raises the bus interrupt.
#include "framework/pal/tTypes.h"

namespace nQVZRK200 {
struct tAcquisitionEngineRegisters {
  static constexpr u32 kWindowIndex = 1;
  static constexpr u32 kCommand = 0x10;  // write: kArm, kStop
  static constexpr u32 kSampleDivisorLow = 0x12;
  static constexpr u32 kSampleDivisorHigh = 0x14;
  static constexpr u32 kConvertDivisorLow = 0x16;
  static constexpr u32 kConvertDivisorHigh = 0x18;
  static constexpr u32 kDelayLow = 0x1A;
  static constexpr u32 kDelayHigh = 0x1C;
  static constexpr u32 kScanCountLow = 0x1E;
  static constexpr u32 kScanCountHigh = 0x20;
  static constexpr u32 kState = 0x22;  // read: kWaiting, kRunning, kDone
  static constexpr u32 kScansLow = 0x24;  // read: sample clocks since the start
  static constexpr u32 kScansHigh = 0x26;
  static constexpr u32 kThreshold = 0x28;  // FIFO samples that raise the interrupt
  static constexpr u32 kStartDelayLow = 0x2A;
  static constexpr u32 kStartDelayHigh = 0x2C;
  static constexpr u32 kRepeat = 0x2E;
  static constexpr u32 kEnd = 0x30;
  // Read: master-timebase ticks (kElapsedHertz) since the start, or since the start trigger where
  // one is routed; 48 bits, 0 while idle or waiting. Reading the low part latches the others.
  static constexpr u32 kElapsedLow = 0x50;
  static constexpr u32 kElapsedMiddle = 0x52;
  static constexpr u32 kElapsedHigh = 0x54;
  static constexpr u32 kElapsedEnd = 0x56;
  static constexpr u64 kElapsedHertz = 20'000'000;

  static constexpr u16 kArm = 1;
  static constexpr u16 kStop = 2;

  static constexpr u16 kWaiting = 1u << 0;  // armed, before the start trigger
  static constexpr u16 kRunning = 1u << 1;
  static constexpr u16 kDone = 1u << 2;  // a finite acquisition converted its last scan

  static constexpr bool serves(u32 offset) {
    return (offset >= kCommand && offset < kEnd) || (offset >= kElapsedLow && offset < kElapsedEnd);
  }
};
}  // namespace nQVZRK200
