#pragma once
// The offset before the gain stage: one grounded pair read at gain B and at gain A, the difference
// divided by the gain difference.
#include "qvtnru/calibration/iAIRuntimeManager.h"
#include "qvtnru/calibration/iInputReader.h"

namespace nQVTNR100 {
class tAIPregainOffsetReader : public iInputReader {
 public:
  tAIPregainOffsetReader(iAIRuntimeManager* ai, f32 gainB, const tExactInterval* rangeB, f32 gainA,
                         const tExactInterval* rangeA, u32 input1, u32 input2, u32 scanWord, u32 divisor)
      : ai_(ai), gainB_(gainB), rangeB_(rangeB), gainA_(gainA), rangeA_(rangeA), input1_(input1), input2_(input2),
        scanWord_(scanWord), divisor_(divisor) {}
  void readInto(u32 samples, f64* out, nQVMDBG100::tStatus2& status) override;
  f64 read(u32 samples, nQVMDBG100::tStatus2& status) override;

 protected:
  struct tPair {
    f64 atGainB;
    f64 atGainA;
  };
  tPair readBothGains(u32 samples, nQVMDBG100::tStatus2& status);
  // (x - y) / (gain B - gain A), the gain difference taken in f32.
  f64 pregainOffset(const tPair& pair) const;
  f32 gainB() const { return gainB_; }

 private:
  iAIRuntimeManager* ai_;
  f32 gainB_;
  const tExactInterval* rangeB_;
  f32 gainA_;
  const tExactInterval* rangeA_;
  u32 input1_;
  u32 input2_;
  u32 scanWord_;
  u32 divisor_;
};
}  // namespace nQVTNR100
