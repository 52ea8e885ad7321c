/*
 * Reads the sensor channel in one acquisition and sums the raw codes, leaving averaging and
 * scaling to the caller.
 */
#include "qvtnru/calibration/temperatureSensor.h"

namespace nQVTNR100 {
f64 sumTemperatureSamples(iAIRuntimeManager& ai, const tExactInterval* range, u32 divisor, u32 sampleSize, u32& read,
                          nQVMDBG100::tStatus2& status) {
  constexpr u32 kScanWordOneChannel = 1;
  read = 0;
  if (status.isFatal()) return 0.0;
  ai.configureChannel(kTemperatureSensorPositiveInput, kTemperatureSensorNegativeInput, range, kScanWordOneChannel,
                      divisor, kTemperatureSensorSamples, status, 0, 0, 0);
  // Room for samples of either size.
  i32 buffer[kTemperatureSensorSamples] = {};
  const u32 count = ai.readRaw(reinterpret_cast<u8*>(buffer), status);
  read = count < kTemperatureSensorSamples ? count : kTemperatureSensorSamples;
  f64 sum = 0.0;
  const auto* narrow = reinterpret_cast<const i16*>(buffer);
  // Samples lie packed from the start of the buffer, so 1000 two-byte samples fill only its first
  // 2000 bytes. A size other than 4 is read as 16-bit.
  for (u32 i = 0; i < read; ++i) sum += sampleSize == 4 ? buffer[i] : narrow[i];
  read = count;
  return sum;
}
}  // namespace nQVTNR100
