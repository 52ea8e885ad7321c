#pragma once
// The seam between the platform's bus windows and the hardware behind them. A register window is
// what a bus maps: 16-bit registers at even byte offsets, where a read may have side effects (a
// FIFO data register pops a sample). The hardware behind a bus is a bus target: it serves the bus's
// windows by index and holds off other traffic while an atomic bus operation runs.
#include "framework/pal/tTypes.h"

namespace nQVPAL100 {
class QV_FRAMEWORK_API iRegisterWindow {
 public:
  virtual ~iRegisterWindow() = default;
  virtual u32 getSize() const = 0;  // bytes
  virtual u16 read16(u32 offset) = 0;
  virtual void write16(u32 offset, u16 value) = 0;
  // `count` reads of the one register at `offset` in a single access, as a burst moves a run of
  // samples out of a FIFO data register.
  virtual void readRepeated16(u32 offset, u16* out, u32 count) {
    for (u32 i = 0; i < count; ++i) out[i] = read16(offset);
  }
  // `count` writes of the one register at `offset` in a single access, as a burst moves a run of
  // codes into a FIFO data register.
  virtual void writeRepeated16(u32 offset, const u16* values, u32 count) {
    for (u32 i = 0; i < count; ++i) write16(offset, values[i]);
  }
};

// Runs when the hardware raises its interrupt, on the thread whose access made it due, with the
// target held.
class QV_FRAMEWORK_API iInterruptHandler {
 public:
  virtual ~iInterruptHandler() = default;
  virtual void onInterrupt() = 0;
};

class QV_FRAMEWORK_API iBusTarget {
 public:
  virtual ~iBusTarget() = default;
  // Window by index (0 the board's register window, 1 the timing chip's); null when none.
  virtual iRegisterWindow* getWindow(u32 index) = 0;
  // Excludes every other access to the target's windows until unlock; the holder's own accesses
  // still pass (the exclusion is recursive).
  virtual void lock() = 0;
  virtual void unlock() = 0;
  // Connects the hardware's interrupt line `line` (0 the main one) to `handler` (null:
  // disconnects); false when the target has no such line.
  virtual bool setInterruptHandler(u32 /*line*/, iInterruptHandler*) { return false; }
  // Blocks the calling thread until the hardware's next clock (an update of its output) falls
  // due, at most `ns` of the platform clock; the default sleeps `ns`.
  virtual void awaitClock(u64 ns);
};
}  // namespace nQVPAL100
