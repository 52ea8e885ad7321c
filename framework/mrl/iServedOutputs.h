#pragma once
// What a runtime server tells of its host's boards beyond their drivers: what a device's DACs
// received since it was last asked and the state of its update engine.
#include <vector>

#include "framework/orb/tGUID.h"
#include "framework/pal/tTypes.h"

namespace nQVMRL110 {
struct tServedDACWrite {
  u32 dac;
  u32 code;
  u64 update;  // the update engine's number; 0 for a write of the data register
  u64 time;    // platform ns of the update; 0 for a write of the data register
  f64 volts;   // what the code gives on the board
};
struct tServedEngineState {
  bool running = false;
  bool underflow = false;
  u64 updates = 0;
};

class iServedOutputs {
 public:
  virtual ~iServedOutputs() = default;
  // Moves the DAC writes of `device` since the last call to `writes` (emptied first) and gives its
  // update engine's state; false for a device not served.
  virtual bool takeDACWrites(const nQVORB100::tGUID& device, std::vector<tServedDACWrite>& writes,
                             tServedEngineState& state) = 0;
};
}  // namespace nQVMRL110
