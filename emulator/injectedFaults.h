#pragma once
// Faults a test puts into every emulated board of a process, and of the processes it starts, through
// the environment variable TARNEMU_FAULTS: a comma-separated list of NAME=VALUE, read once.
//   ai-gain=G             the ADC reads G (relative) high, on top of the board's own gain error
//   ao-code=N             each DAC latches the code written plus N
//   divisor-drop=1        a divisor loaded while the update engine runs is dropped without a word
//   trigger-source=1      the analog-trigger comparator watches the source other than the one set
//   module-gain=G         every KCM module channel's gain is G (relative) off its type's
//   calibration-reading=N conversions of the calibration inputs (256 and up) read N codes high, so
//                         a search settles N codes off while the circuit's ideal codes stay true
// Unknown names and values that do not parse are ignored; without the variable nothing is injected.
#include "framework/pal/tTypes.h"

namespace nTarnEmu {
struct tInjectedFaults {
  f64 aiGain = 0.0;
  i32 aoCode = 0;
  bool divisorDrop = false;
  bool triggerSource = false;
  f64 moduleGain = 0.0;
  f64 calibrationReading = 0.0;
};

const tInjectedFaults& injectedFaults();
}  // namespace nTarnEmu
