#pragma once
// Caldac selection and writes, and the bag codes 300 and 301.
#include "framework/dbg/tStatus2.h"

namespace nQVTNR100 {
class iCaldacRuntimeManager {
 public:
  virtual ~iCaldacRuntimeManager() = default;
  virtual void open(nQVMDBG100::tStatus2& status) = 0;
  virtual void selectCaldac(i32 caldac, nQVMDBG100::tStatus2& status, u32 word1, u32 word2) = 0;
  virtual void write(u32 value, nQVMDBG100::tStatus2& status) = 0;
  virtual void sendCode301ToAllBags(nQVMDBG100::tStatus2& status) = 0;
  virtual void sendCode301ToAIBag(nQVMDBG100::tStatus2& status) = 0;
  virtual void sendCode301ToAOBags(nQVMDBG100::tStatus2& status) = 0;
  virtual void sendCode300ToAllBags(nQVMDBG100::tStatus2& status) = 0;
  virtual void sendCode300ToAIBag(nQVMDBG100::tStatus2& status) = 0;
  virtual void sendCode300ToAOBags(nQVMDBG100::tStatus2& status) = 0;
  virtual void close(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVTNR100
