#pragma once
// Analog outputs of calibration: single DAC codes on each channel and the ground reference.
#include "framework/dbg/tStatus2.h"

namespace nQVTNR100 {
class iAORuntimeManager {
 public:
  virtual ~iAORuntimeManager() = default;
  virtual void configureChannel(u32 channel, u32 word2, u32 word3, u32 word4, u32 word5, u32 groundReference,
                                nQVMDBG100::tStatus2& status) = 0;
  virtual void writeCode(u32 channel, u16 code, nQVMDBG100::tStatus2& status) = 0;
  virtual void stopAll(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVTNR100
