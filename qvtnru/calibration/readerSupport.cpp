/*
 * Turns AI acquisitions into the single numbers that the input readers work with. The pair
 * readings configure the channel anew each time, because A and B take turns on the one AI manager.
 * readCodeDifference configures nothing and measures with whatever its caller has set up.
 */
#include "qvtnru/calibration/readerSupport.h"

#include "qvtnru/support/raise.h"
#include "qvtnru/support/tTimerStopwatch.h"

namespace nQVTNR100 {
f64 readAverage(iAIRuntimeManager& ai, nQVMDBG100::tStatus2& status) {
  // Room for one channel only: readAverages writes one value per configured channel, so no wider
  // scan may be configured here.
  f64 average = 0.0;
  ai.readAverages(&average, status);
  return average;
}

void configureInputs(iAIRuntimeManager& ai, u32 first, u32 second, const tExactInterval* range, u32 scanWord,
                     u32 divisor, u32 samples, nQVMDBG100::tStatus2& status) {
  ai.configureChannel(first, second, range, scanWord, divisor, samples, status, 0, 0, 0);
}

f64 tInputPairs::readA(iAIRuntimeManager& ai, u32 samples, nQVMDBG100::tStatus2& status) const {
  configureInputs(ai, a1, a2, range, scanWord, divisor, samples, status);
  return readAverage(ai, status);
}

f64 tInputPairs::readB(iAIRuntimeManager& ai, u32 samples, nQVMDBG100::tStatus2& status) const {
  configureInputs(ai, b1, b2, range, scanWord, divisor, samples, status);
  return readAverage(ai, status);
}

void refuseReadInto(nQVMDBG100::tStatus2& status, const char* source, i32 line) {
  if (status.isFatal()) return;
  raiseAtLine(status, kStatusNotSupported, source, line);
}
}  // namespace nQVTNR100

namespace nQVTNR100 {
f64 readCodeDifference(iAIRuntimeManager& ai, iAORuntimeManager& ao, u32 aoChannel, u16 code1, u16 code2,
                       nQVMDBG100::tStatus2& status) {
  ao.writeCode(aoChannel, code1, status);
  waitSettleTime(kReaderSettleTime);
  const f64 a = readAverage(ai, status);
  ao.writeCode(aoChannel, code2, status);
  waitSettleTime(kReaderSettleTime);
  const f64 b = readAverage(ai, status);
  // An offset common to both readings cancels: 40000 - 8000 and 40005 - 8005 both give 32000.
  return a - b;
}
}  // namespace nQVTNR100
