#pragma once
// Per-model parameters of the emulated boards, keyed by product ID.
#include "framework/pal/tTypes.h"

namespace nTarnEmu {
enum class tDACCoding : u32 {
  kTwosComplement,  // code -2^(bits-1) .. 2^(bits-1)-1 spans the bipolar range
  kOffsetBinary,    // code 0 .. 2^bits-1, mid-scale at 2^(bits-1)
};

struct tBoardModel {
  u32 productID;
  const char* modelName;
  u32 aiChannelCount;
  u32 adcBits;
  bool cs5101a;  // the ADC with the reset sequence
  u32 aiFIFODepth;
  u32 dacCount;  // 0: no analog output
  u32 dacBits;
  tDACCoding dacCoding;
  f64 aoFullScale;  // volts: the bipolar range is +-aoFullScale
  f64 aiFullScale;  // volts: the bipolar input range is +-aiFullScale
  u32 analogTriggerBits;  // width of the analog-trigger threshold codes; 0: the board has no circuit
  u32 aoFIFODepth;        // codes the AO FIFO holds; 0: no FIFO, updates come from the latch
};

// Null when the product ID or the model name is not one of the emulated boards.
const tBoardModel* findBoardModel(u32 productID);
const tBoardModel* findBoardModelByName(const char* modelName);
}  // namespace nTarnEmu
