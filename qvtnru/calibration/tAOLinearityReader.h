#pragma once
// The response of an AO channel between two codes, on the channel as the step configured it.
#include "qvtnru/calibration/iAIRuntimeManager.h"
#include "qvtnru/calibration/iAORuntimeManager.h"
#include "qvtnru/calibration/iInputReader.h"

namespace nQVTNR100 {
class tAOLinearityReader : public iInputReader {
 public:
  // `range` is kept but not used by the reading.
  tAOLinearityReader(iAIRuntimeManager* ai, iAORuntimeManager* ao, u32 aoChannel, u16 code1, u16 code2,
                     const tExactInterval* range)
      : ai_(ai), ao_(ao), aoChannel_(aoChannel), code1_(code1), code2_(code2), range_(range) {}
  void readInto(u32 samples, f64* out, nQVMDBG100::tStatus2& status) override;
  // -10.0 under an incoming error; ignores `samples`.
  f64 read(u32 samples, nQVMDBG100::tStatus2& status) override;

 private:
  iAIRuntimeManager* ai_;
  iAORuntimeManager* ao_;
  u32 aoChannel_;
  u16 code1_;
  u16 code2_;
  [[maybe_unused]] const tExactInterval* range_;
};
}  // namespace nQVTNR100
