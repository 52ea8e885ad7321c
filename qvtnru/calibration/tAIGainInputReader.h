#pragma once
// The difference between two input pairs: the reading of pair A minus that of pair B.
#include "qvtnru/calibration/iAIRuntimeManager.h"
#include "qvtnru/calibration/iInputReader.h"

namespace nQVTNR100 {
class tAIGainInputReader : public iInputReader {
 public:
  tAIGainInputReader(iAIRuntimeManager* ai, u32 inputA1, u32 inputA2, u32 inputB1, u32 inputB2,
                     const tExactInterval* range, u32 scanWord, u32 divisor)
      : ai_(ai), a1_(inputA1), a2_(inputA2), b1_(inputB1), b2_(inputB2), range_(range), scanWord_(scanWord),
        divisor_(divisor) {}
  void readInto(u32 samples, f64* out, nQVMDBG100::tStatus2& status) override;
  f64 read(u32 samples, nQVMDBG100::tStatus2& status) override;

 private:
  iAIRuntimeManager* ai_;
  u32 a1_;
  u32 a2_;
  u32 b1_;
  u32 b2_;
  const tExactInterval* range_;
  u32 scanWord_;
  u32 divisor_;
};
}  // namespace nQVTNR100
