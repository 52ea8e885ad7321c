#pragma once
// One allocation of the platform allocator made to fail: the nth from the guard's start, until it
// ends.
#include "framework/pal/memory.h"

namespace nTestSupport {
class tFailingAllocation {
 public:
  explicit tFailingAllocation(u64 n) : n_(n), before_(nQVPAL100::memAllocationCount()) { nQVPAL100::memFailAfter(n); }
  ~tFailingAllocation() { end(); }
  tFailingAllocation(const tFailingAllocation&) = delete;
  tFailingAllocation& operator=(const tFailingAllocation&) = delete;

  // Ends the fault; whether what ran under it reached the nth allocation (a sweep over n ends with
  // the first n it does not reach).
  bool end() {
    if (!ended_) {
      nQVPAL100::memClearFault();
      reached_ = nQVPAL100::memAllocationCount() - before_ >= n_;
      ended_ = true;
    }
    return reached_;
  }

 private:
  u64 n_;
  u64 before_;
  bool ended_ = false;
  bool reached_ = false;
};
}  // namespace nTestSupport
