#pragma once
// The onboard temperature sensor's internal channel, read in one acquisition of raw samples.
#include "qvtnru/calibration/iAIRuntimeManager.h"

namespace nQVTNR100 {
inline constexpr u32 kTemperatureSensorPositiveInput = 264;
inline constexpr u32 kTemperatureSensorNegativeInput = 257;
inline constexpr u32 kTemperatureSensorSamples = 1000;

// Configures the sensor channel on `ai` (scan word 1, channel 0) and reads 1000 samples of
// `sampleSize` bytes (2 or 4). Returns the sum of the samples read, taken as signed codes, with
// their number in `read`; 0 under an error.
f64 sumTemperatureSamples(iAIRuntimeManager& ai, const tExactInterval* range, u32 divisor, u32 sampleSize, u32& read,
                          nQVMDBG100::tStatus2& status);
}  // namespace nQVTNR100
