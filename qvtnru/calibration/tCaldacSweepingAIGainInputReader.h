#pragma once
// The AI gain reading over a sweep of a caldac used as the stimulus (-10 V to 10 V over its codes):
// the mean of (pair B - pair A) over `points` levels. The searched caldac is selected again at the
// end, so the search that called the reader goes on writing it.
#include "qvtnru/calibration/iAIRuntimeManager.h"
#include "qvtnru/calibration/iCaldacRuntimeManager.h"
#include "qvtnru/calibration/iInputReader.h"
#include "qvtnru/calibration/readerSupport.h"

namespace nQVTNR100 {
class tCaldacSweepingAIGainInputReader : public iInputReader {
 public:
  tCaldacSweepingAIGainInputReader(iAIRuntimeManager* ai, iCaldacRuntimeManager* caldacs, u32 sweptCaldac,
                                   u32 searchedCaldac, u32 inputA1, u32 inputA2, u32 inputB1, u32 inputB2,
                                   const tExactInterval* range, u32 scanWord, u32 divisor, u32 caldacBits,
                                   f64 startVolts, f64 endVolts, u32 points)
      : ai_(ai), caldacs_(caldacs), swept_(sweptCaldac), searched_(searchedCaldac),
        pairs_{inputA1, inputA2, inputB1, inputB2, range, scanWord, divisor}, caldacBits_(caldacBits),
        startVolts_(startVolts), endVolts_(endVolts), points_(points) {}
  void readInto(u32 samples, f64* out, nQVMDBG100::tStatus2& status) override;
  // With one point (or none) the step is 0 rather than a division by zero.
  f64 read(u32 samples, nQVMDBG100::tStatus2& status) override;

 private:
  iAIRuntimeManager* ai_;
  iCaldacRuntimeManager* caldacs_;
  u32 swept_;
  u32 searched_;
  tInputPairs pairs_;
  u32 caldacBits_;
  f64 startVolts_;
  f64 endVolts_;
  u32 points_;
};
}  // namespace nQVTNR100
