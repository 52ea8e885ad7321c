#pragma once
// Gives the rest of the thread's time slice away between polls.
#include "framework/pal/tThreadUtility.h"
#include "qvtnru/runtime/iWaiter.h"

namespace nQVTNP100 {
class tYieldWaiter final : public iWaiter {
 public:
  bool wait(nQVMDBG100::tStatus2&) override {
    nQVPAL100::tThreadUtility::yield();
    return false;
  }
  void clear() override {}
  bool keepPolling() override { return true; }
  void wake() override {}
};
}  // namespace nQVTNP100
