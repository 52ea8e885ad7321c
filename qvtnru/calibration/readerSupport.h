#pragma once
// What the input readers share: one average of the configured AI channel, the channel
// configuration they all make, the settle wait after a stimulus change and the refusal of readInto.
#include "qvtnru/calibration/iAIRuntimeManager.h"
#include "qvtnru/calibration/iAORuntimeManager.h"

namespace nQVTNR100 {
inline constexpr i32 kStatusNotSupported = -50256;
// The wait after every caldac or AO write of a reading, in the settle-time unit.
inline constexpr u32 kReaderSettleTime = 50;

// The single average of the present AI configuration.
f64 readAverage(iAIRuntimeManager& ai, nQVMDBG100::tStatus2& status);
// configureChannel (first, second, range, scan word, divisor, samples, status, 0, 0, 0).
void configureInputs(iAIRuntimeManager& ai, u32 first, u32 second, const tExactInterval* range, u32 scanWord,
                     u32 divisor, u32 samples, nQVMDBG100::tStatus2& status);

// The two input pairs of the gain readings, A (a1 against a2) and B (b1 against b2), measured on
// one range with one scan word and divisor.
struct tInputPairs {
  u32 a1;
  u32 a2;
  u32 b1;
  u32 b2;
  const tExactInterval* range;
  u32 scanWord;
  u32 divisor;

  // Configure the pair, then one average.
  f64 readA(iAIRuntimeManager& ai, u32 samples, nQVMDBG100::tStatus2& status) const;
  f64 readB(iAIRuntimeManager& ai, u32 samples, nQVMDBG100::tStatus2& status) const;
};
// Write code 1, settle, read; write code 2, settle, read; the first reading minus the second.
f64 readCodeDifference(iAIRuntimeManager& ai, iAORuntimeManager& ao, u32 aoChannel, u16 code1, u16 code2,
                       nQVMDBG100::tStatus2& status);
// A sweep of `points` stimulus codes c0 + i x step (16 bits): `apply` sets each, then the settle wait
// and the readings of pair B and pair A; the mean of (B - A).
template <class tApply>
f64 sweepReading(iAIRuntimeManager& ai, const tInputPairs& pairs, u32 samples, i32 c0, u32 step, u32 points,
                 tApply apply, nQVMDBG100::tStatus2& status);
// -50256 from `source` at `line`, unless the status holds an error.
void refuseReadInto(nQVMDBG100::tStatus2& status, const char* source, i32 line);
}  // namespace nQVTNR100

#include "qvtnru/support/tTimerStopwatch.h"

namespace nQVTNR100 {
template <class tApply>
f64 sweepReading(iAIRuntimeManager& ai, const tInputPairs& pairs, u32 samples, i32 c0, u32 step, u32 points,
                 tApply apply, nQVMDBG100::tStatus2& status) {
  f64 sum = 0.0;
  for (u32 i = 0; i < points; ++i) {
    apply(static_cast<u16>(step * i + static_cast<u32>(c0)));
    waitSettleTime(kReaderSettleTime);
    const f64 b = pairs.readB(ai, samples, status);
    const f64 a = pairs.readA(ai, samples, status);
    sum += b - a;
  }
  return sum / static_cast<f64>(points);
}
}  // namespace nQVTNR100
