#pragma once
// How a tap's read waits between polls of the FIFO.
#include "framework/dbg/tStatus2.h"

namespace nQVTNP100 {
class iWaiter {
 public:
  static constexpr u32 kKindNone = 0;
  static constexpr u32 kKindNop = 1;
  static constexpr u32 kKindBlocking = 2;
  static constexpr u32 kKindYield = 3;
  static constexpr u32 kKindCount = 4;

  virtual ~iWaiter() = default;
  // True: give up the read.
  virtual bool wait(nQVMDBG100::tStatus2& status) = 0;
  // After a complete scan.
  virtual void clear() = 0;
  // True: poll again after waiting; false: drain what arrives.
  virtual bool keepPolling() = 0;
  // From another thread: end a wait.
  virtual void wake() = 0;
};
}  // namespace nQVTNP100
