#pragma once
// The timing chip's analog-output update engine as its window (bus window 1) shows it, after the
// acquisition engine's registers. 32-bit values are two 16-bit registers, low half first; writing
// the high half of the divisor loads it, reading the low half of a counter latches the high.
//
// The first update comes start delay ticks of the 20 MHz timebase after arming, then one every
// divisor ticks. A divisor loaded while the engine runs takes effect at the next update: that update
// still comes at the old period, the ones after it at the new. A finite generation stops after
// update count updates; 0 runs until stopped. At each update one aggregate (a code for each DAC of
// the list, in list order) goes to the DACs, from the FIFO or, in latch mode and on boards without
// a FIFO, from the latch. An update that finds fewer codes in the FIFO than the list is long sets
// the underflow error and stops the engine. With regeneration the FIFO is not consumed: the engine
// reads it round, which is how a buffer held on the board (onboard memory only) repeats.
// While the FIFO holds no more than the threshold, or the latch is empty, the chip raises the bus
// interrupt after an update.
#include "framework/pal/tTypes.h"

namespace nQVZRK200 {
struct tUpdateEngineRegisters {
  static constexpr u32 kWindowIndex = 1;
  static constexpr u32 kInterruptLine = 1;  // the bus interrupt line the engine raises
  static constexpr u32 kCommand = 0x30;  // write: kArm, kStop, kClearFIFO
  static constexpr u32 kDivisorLow = 0x32;
  static constexpr u32 kDivisorHigh = 0x34;
  static constexpr u32 kStartDelayLow = 0x36;
  static constexpr u32 kStartDelayHigh = 0x38;
  static constexpr u32 kUpdateCountLow = 0x3A;
  static constexpr u32 kUpdateCountHigh = 0x3C;
  static constexpr u32 kState = 0x3E;  // read: kRunning, kDone, kUnderflow, kDivisorRefused
  static constexpr u32 kUpdatesLow = 0x40;  // read: updates since arming
  static constexpr u32 kUpdatesHigh = 0x42;
  static constexpr u32 kConfig = 0x44;  // kRegenerate, kLatch, kLatchStrict; bits 8-11: list length
  static constexpr u32 kDACList = 0x46;  // 4 bits per list entry, entry 0 lowest: the DAC number
  static constexpr u32 kThreshold = 0x48;  // FIFO codes at or below which the interrupt is raised
  static constexpr u32 kFIFOData = 0x4A;   // write: one code into the FIFO, or into the latch
  static constexpr u32 kFIFOCount = 0x4C;  // read: codes held
  static constexpr u32 kFIFODepth = 0x4E;  // read: codes the FIFO can hold (0: none)
  static constexpr u32 kEnd = 0x50;

  static constexpr u16 kArm = 1;
  static constexpr u16 kStop = 2;
  static constexpr u16 kClearFIFO = 4;  // also empties the latch and clears underflow

  static constexpr u16 kRunning = 1u << 0;
  static constexpr u16 kDone = 1u << 1;
  static constexpr u16 kUnderflow = 1u << 2;
  static constexpr u16 kDivisorRefused = 1u << 3;  // the last divisor load was not taken
  static constexpr u16 kThresholdReached = 1u << 4;
  static constexpr u16 kLatchEmpty = 1u << 5;

  static constexpr u16 kRegenerate = 1u << 0;
  static constexpr u16 kLatch = 1u << 1;        // codes go to the latch even with a FIFO
  static constexpr u16 kLatchStrict = 1u << 2;  // an empty latch at an update is an underflow
  static constexpr u32 kListLengthShift = 8;
  static constexpr u32 kMaxListLength = 4;

  static constexpr bool serves(u32 offset) { return offset >= kCommand && offset < kEnd; }
};
}  // namespace nQVZRK200
