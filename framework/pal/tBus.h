#pragma once
// A device's bus: maps the windows of the hardware behind it, answers its bus location attributes
// and runs atomic operations that no other traffic of the same hardware interleaves.
#include <atomic>

#include "framework/pal/busAccess.h"

namespace nQVPAL100 {
class iBusTarget;
class iInterruptHandler;
class iRegisterWindow;

// A mapping handle; its first 64-bit word is the window base.
struct tBusMapping {
  tBusAddress base;
  u32 window;
  u32 size;
  u32 flags;
};

// Work that runs with the bus held; returns a status code.
class QV_FRAMEWORK_API iBusAtomicOperation {
 public:
  virtual ~iBusAtomicOperation() = default;
  virtual i32 run() = 0;
};

class QV_FRAMEWORK_API tBus {
 public:
  static constexpr u32 kLocationAttributeCount = 3;

  tBus(iBusTarget& target, u32 location0, u32 location1, u32 location2);
  ~tBus();  // halts the process when mappings are still live: the hardware went away under them
  tBus(const tBus&) = delete;
  tBus& operator=(const tBus&) = delete;

  // Maps window `window` of the target (offset and length 0: the whole window; the flags are kept
  // with the mapping). Null with an error in status: -50003 no such window, -50352 no room.
  tBusMapping* map(u32 window, u32 offset, u32 length, u32 flags, i32* status);
  // Unmaps *mapping and nulls it; a null handle is ignored. Status may be null.
  void unmap(tBusMapping** mapping, i32* status);
  // Bus location attribute 0, 1 or 2; -50003 for any other index.
  u32 getAttribute(u32 index, i32* status) const;
  // Runs op with every other access to the target held off; op's code lands in status.
  void runAtomicOperation(iBusAtomicOperation& op, i32* status);
  // Connects `handler` to the hardware's interrupt: -50003 when it has none, -50103 when another
  // handler holds it. Disconnecting a handler that does not hold it does nothing.
  void attachInterrupt(iInterruptHandler& handler, i32* status) { attachInterrupt(0, handler, status); }
  void detachInterrupt(iInterruptHandler& handler) { detachInterrupt(0, handler); }
  // The same for interrupt line `line` of the hardware (0 the main one).
  void attachInterrupt(u32 line, iInterruptHandler& handler, i32* status);
  void detachInterrupt(u32 line, iInterruptHandler& handler);
  // Waits until every access issued before it has reached the hardware.
  void synchronize(i32* status);
  // Blocks until the hardware's next clock falls due, at most `ns` (iBusTarget::awaitClock).
  void awaitClock(u64 ns);

  u32 getLiveMappingCount() const { return liveMappings_.load(); }

 private:
  iBusTarget& target_;
  u32 location_[kLocationAttributeCount];
  std::atomic<u32> liveMappings_{0};
  static constexpr u32 kInterruptLines = 2;
  std::atomic<iInterruptHandler*> interrupts_[kInterruptLines] = {};
};
}  // namespace nQVPAL100
