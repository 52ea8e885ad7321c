#pragma once
// A resource that can be reserved and released.
#include "framework/dbg/tStatus2.h"

namespace nQVMRTB100 {
class iReserver {
 public:
  virtual ~iReserver() = default;
  virtual void reserve(nQVMDBG100::tStatus2& status) = 0;
  virtual void unreserve(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMRTB100
