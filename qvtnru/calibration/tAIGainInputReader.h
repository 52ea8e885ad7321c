#pragma once
// The difference between two input pairs: the reading of pair A minus that of pair B.
#include "qvtnru/calibration/iAIRuntimeManager.h"
#include "qvtnru/calibration/iInputReader.h"
#include "qvtnru/calibration/readerSupport.h"

namespace nQVTNR100 {
class tAIGainInputReader : public iInputReader {
 public:
  tAIGainInputReader(iAIRuntimeManager* ai, u32 inputA1, u32 inputA2, u32 inputB1, u32 inputB2,
                     const tExactInterval* range, u32 scanWord, u32 divisor)
      : ai_(ai), pairs_{inputA1, inputA2, inputB1, inputB2, range, scanWord, divisor} {}
  void readInto(u32 samples, f64* out, nQVMDBG100::tStatus2& status) override;
  f64 read(u32 samples, nQVMDBG100::tStatus2& status) override;

 private:
  iAIRuntimeManager* ai_;
  tInputPairs pairs_;
};
}  // namespace nQVTNR100
