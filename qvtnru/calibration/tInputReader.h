#pragma once
// The plain reading: the average of the AI configuration that the calibration step made.
#include "qvtnru/calibration/iAIRuntimeManager.h"
#include "qvtnru/calibration/iInputReader.h"

namespace nQVTNR100 {
class tInputReader : public iInputReader {
 public:
  // `range` is kept but not used by the reading.
  tInputReader(iAIRuntimeManager* ai, const tExactInterval* range) : ai_(ai), range_(range) {}
  void readInto(u32 samples, f64* out, nQVMDBG100::tStatus2& status) override;
  // Ignores `samples`: the configuration is the step's.
  f64 read(u32 samples, nQVMDBG100::tStatus2& status) override;

 private:
  iAIRuntimeManager* ai_;
  [[maybe_unused]] const tExactInterval* range_;
};
}  // namespace nQVTNR100
