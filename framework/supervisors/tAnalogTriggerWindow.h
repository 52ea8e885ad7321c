#pragma once
// The register map of a Tarn Series board's analog-trigger circuit (bus window 3): a comparator on
// PFI0 or the selected analog input with two threshold codes. 16-bit registers, byte offsets.
#include "framework/pal/tTypes.h"

namespace nQVMRL110 {
struct tAnalogTriggerWindow {
  static constexpr u32 kWindowIndex = 3;
  static constexpr u32 kSize = 0x20;

  static constexpr u32 kMode = 0x00;             // 0-4
  static constexpr u32 kUpperCode = 0x02;        // the threshold at the higher input voltage
  static constexpr u32 kLowerCode = 0x04;
  static constexpr u32 kSource = 0x06;           // 0 PFI0, 1 the selected analog input
  static constexpr u32 kChannelSelector = 0x08;  // stored
  static constexpr u32 kACFlag = 0x0A;           // stored
  static constexpr u32 kControl = 0x0C;          // write: 1 arm, 0 disarm; read: kArmed | kOutputHigh
  static constexpr u32 kEventsLow = 0x0E;        // read: comparison events, low word; write: clear them
  static constexpr u32 kEventsHigh = 0x10;       // read: high word

  static constexpr u16 kArm = 1;
  static constexpr u16 kDisarm = 0;
  static constexpr u16 kArmed = 1;
  static constexpr u16 kOutputHigh = 2;
};
}  // namespace nQVMRL110
