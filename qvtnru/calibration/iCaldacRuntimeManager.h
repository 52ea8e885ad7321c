#pragma once
// What calibration asks of the caldacs: select one by its library-wide number, write codes to it,
// and send the bags their codes 300 (reload each caldac from its EEPROM constant) and 301 (preset
// the bag's caldacs to mid-scale). Caldac numbers: 20 to 33 the AI bag, 34 to 45 the AO channel 0
// bag, 46 and above the AO channel 1 bag; below 20 none.
#include "framework/dbg/tStatus2.h"

namespace nQVTNR100 {
class iCaldacRuntimeManager {
 public:
  virtual ~iCaldacRuntimeManager() = default;
  virtual void open(nQVMDBG100::tStatus2& status) = 0;
  // The two words after the status say which circuit the caldac trims ((0, 0) AI, (2, channel)
  // AO); the serial-DAC manager does not use them.
  virtual void selectCaldac(i32 caldac, nQVMDBG100::tStatus2& status, u32 word1 = 0, u32 word2 = 0) = 0;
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
