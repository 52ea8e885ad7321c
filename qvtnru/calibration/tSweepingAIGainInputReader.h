#pragma once
// The AI gain reading over a sweep of AO channel 0: at each of `points` voltages from start to end
// volts, the reading of pair B minus that of pair A; their mean.
#include "qvtnru/calibration/iAIRuntimeManager.h"
#include "qvtnru/calibration/iAORuntimeManager.h"
#include "qvtnru/calibration/iInputReader.h"
#include "qvtnru/calibration/readerSupport.h"

namespace nQVTNR100 {
class tSweepingAIGainInputReader : public iInputReader {
 public:
  tSweepingAIGainInputReader(iAIRuntimeManager* ai, iAORuntimeManager* ao, u32 inputA1, u32 inputA2, u32 inputB1,
                             u32 inputB2, const tExactInterval* range, u32 scanWord, u32 divisor, u32 dacBits,
                             f64 startVolts, f64 endVolts, u32 points)
      : ai_(ai), ao_(ao), pairs_{inputA1, inputA2, inputB1, inputB2, range, scanWord, divisor}, dacBits_(dacBits),
        startVolts_(startVolts), endVolts_(endVolts), points_(points) {}
  void readInto(u32 samples, f64* out, nQVMDBG100::tStatus2& status) override;
  // Codes 2^bits / 20 per volt; end volts below start volts or no points are not meaningful.
  f64 read(u32 samples, nQVMDBG100::tStatus2& status) override;

 private:
  iAIRuntimeManager* ai_;
  iAORuntimeManager* ao_;
  tInputPairs pairs_;
  u32 dacBits_;
  f64 startVolts_;
  f64 endVolts_;
  u32 points_;
};
}  // namespace nQVTNR100
