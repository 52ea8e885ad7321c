#pragma once
// Polls again at once.
#include "qvtnru/runtime/iWaiter.h"

namespace nQVTNP100 {
class tNopWaiter final : public iWaiter {
 public:
  bool wait(nQVMDBG100::tStatus2&) override { return false; }
  void clear() override {}
  bool keepPolling() override { return true; }
  void wake() override {}
};
}  // namespace nQVTNP100
