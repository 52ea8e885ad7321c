#pragma once
// The AI gain reading over a sweep of AO channel 0: at each of `points` voltages from start to end
// volts, the reading of pair B minus that of pair A; their mean.
#include "qvtnru/calibration/iAIRuntimeManager.h"
#include "qvtnru/calibration/iAORuntimeManager.h"
#include "qvtnru/calibration/iInputReader.h"

namespace nQVTNR100 {
class tSweepingAIGainInputReader : public iInputReader {
 public:
  tSweepingAIGainInputReader(iAIRuntimeManager* ai, iAORuntimeManager* ao, u32 inputA1, u32 inputA2, u32 inputB1,
                             u32 inputB2, const tExactInterval* range, u32 scanWord, u32 divisor, u32 dacBits,
                             f64 startVolts, f64 endVolts, u32 points)
      : ai_(ai), ao_(ao), a1_(inputA1), a2_(inputA2), b1_(inputB1), b2_(inputB2), range_(range), scanWord_(scanWord),
        divisor_(divisor), dacBits_(dacBits), startVolts_(startVolts), endVolts_(endVolts), points_(points) {}
  void readInto(u32 samples, f64* out, nQVMDBG100::tStatus2& status) override;
  // Codes 2^bits / 20 per volt; end volts below start volts or no points are not meaningful.
  f64 read(u32 samples, nQVMDBG100::tStatus2& status) override;

 private:
  iAIRuntimeManager* ai_;
  iAORuntimeManager* ao_;
  u32 a1_;
  u32 a2_;
  u32 b1_;
  u32 b2_;
  const tExactInterval* range_;
  u32 scanWord_;
  u32 divisor_;
  u32 dacBits_;
  f64 startVolts_;
  f64 endVolts_;
  u32 points_;
};
}  // namespace nQVTNR100
