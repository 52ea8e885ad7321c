#pragma once
// What calibration asks of analog output: single DAC codes on each output, with the channel's DAC
// words and the AO ground reference set by its configuration.
#include "framework/dbg/tStatus2.h"

namespace nQVTNR100 {
class iAORuntimeManager {
 public:
  virtual ~iAORuntimeManager() = default;
  // Sets the channel's DAC words 2 to 5 (word 3 is the AO word: 1 bipolar, 0 unipolar), (re)starts
  // the channel and switches the ground reference (0 off, else on) where the board has one.
  virtual void configureChannel(u32 channel, u32 word2, u32 word3, u32 word4, u32 word5, u32 groundReference,
                                nQVMDBG100::tStatus2& status) = 0;
  // One code to the channel's DAC; nothing for a channel never configured.
  virtual void writeCode(u32 channel, u16 code, nQVMDBG100::tStatus2& status) = 0;
  // Stops the started channels and takes the runtime down; every operation then reports -50150.
  virtual void stopAll(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVTNR100
