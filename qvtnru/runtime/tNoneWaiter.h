#pragma once
// Gives up as soon as the FIFO runs dry.
#include "qvtnru/runtime/iWaiter.h"

namespace nQVTNP100 {
class tNoneWaiter final : public iWaiter {
 public:
  bool wait(nQVMDBG100::tStatus2&) override { return true; }
  void clear() override {}
  bool keepPolling() override { return true; }
  void wake() override {}
};
}  // namespace nQVTNP100
