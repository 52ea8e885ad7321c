#pragma once
// The analog source of an analog-trigger claim, as the circuit reads it: an analog-input channel of
// the task (built by its timing expert) or the board's trigger terminal (built by the circuit).
#include "framework/mel/iChannelExpertScaler.h"
#include "qvtnru/support/f64k.h"

namespace nQVTNX100 {
class tChannelExpert;

struct tAnalogTriggerChannelContext {
  nQVTNR100::f64kRange inputRange;                 // volts at the comparator
  nQVMEL200::iChannelExpertScaler* scaler = nullptr;  // scaled units <-> volts; may be null
  tChannelExpert* channel = nullptr;               // its name locates the channel for error reports
  u32 selector = 0;                                // into the settings record and to the retriever
  u32 coupling = 0;                                // tCoupling value of the channel
  u64 calibrationKey = 0;                          // to the retriever
};
}  // namespace nQVTNX100
