#pragma once
// Platform locks. syncOpen can be made to fail by tests (the failure code lands in the status).
#include "framework/pal/tTypes.h"

namespace nQVPAL100 {
class QV_FRAMEWORK_API iSync {
 public:
  struct tParam {
    u32 kind = 1;  // 1: mutual exclusion
    u32 field1 = 0;
    u32 field2 = 0;
    u32 field3 = 0;
  };
  virtual ~iSync() = default;
  virtual void acquire(i32* status) = 0;
  virtual void release(i32* status) = 0;
};

// Opens a lock; null with an error stored into *status when it fails.
QV_FRAMEWORK_API iSync* syncOpen(const iSync::tParam& param, i32* status);
QV_FRAMEWORK_API void syncClose(iSync* sync, i32* status);

// Fault injection: the `n`-th syncOpen from now fails with `code` (0 switches off).
QV_FRAMEWORK_API void syncFailAfter(u32 n, i32 code = -50351);
QV_FRAMEWORK_API u32 syncOpenCount();  // locks open now

class tSyncGuard {
 public:
  explicit tSyncGuard(iSync* s) : s_(s) {
    if (s_) s_->acquire(nullptr);
  }
  ~tSyncGuard() {
    if (s_) s_->release(nullptr);
  }
  tSyncGuard(const tSyncGuard&) = delete;
  tSyncGuard& operator=(const tSyncGuard&) = delete;

 private:
  iSync* s_;
};
}  // namespace nQVPAL100
