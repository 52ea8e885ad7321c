#pragma once
// The response of an AO channel: the AI reading at code 1 minus the reading at code 2, after the
// channel is configured with the AO word.
#include "qvtnru/calibration/iAIRuntimeManager.h"
#include "qvtnru/calibration/iAORuntimeManager.h"
#include "qvtnru/calibration/iInputReader.h"

namespace nQVTNR100 {
class tAOGainReader : public iInputReader {
 public:
  // `range` is kept but not used by the reading.
  tAOGainReader(iAIRuntimeManager* ai, iAORuntimeManager* ao, u32 aoWord, u32 aoChannel, u16 code1, u16 code2,
                const tExactInterval* range)
      : ai_(ai), ao_(ao), aoWord_(aoWord), aoChannel_(aoChannel), code1_(code1), code2_(code2), range_(range) {}
  void readInto(u32 samples, f64* out, nQVMDBG100::tStatus2& status) override;
  // Ignores `samples`: the AI configuration is the step's.
  f64 read(u32 samples, nQVMDBG100::tStatus2& status) override;

 private:
  iAIRuntimeManager* ai_;
  iAORuntimeManager* ao_;
  u32 aoWord_;
  u32 aoChannel_;
  u16 code1_;
  u16 code2_;
  [[maybe_unused]] const tExactInterval* range_;
};
}  // namespace nQVTNR100
