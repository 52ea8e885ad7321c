/*
 * Measures the AI gain while stepping one caldac as the stimulus, by turning the voltage span into
 * a start code and a code step and passing sweepReading a callback that writes each code.
 */
#include "qvtnru/calibration/tCaldacSweepingAIGainInputReader.h"

#include "qvtnru/calibration/readerSupport.h"

namespace nQVTNR100 {
void tCaldacSweepingAIGainInputReader::readInto(u32, f64*, nQVMDBG100::tStatus2& status) {
  refuseReadInto(status, "source/qvmfxr/cal/readers/tCaldacSweepingAIGainInputReader", 147);
}

f64 tCaldacSweepingAIGainInputReader::read(u32 samples, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0.0;
  const f64 scale = static_cast<f64>(1u << caldacBits_) / 20.0;
  // With 8 bits there are 12.8 codes per volt: -9 V gives 12, 9 V gives 243, and 10 points give a
  // step of 231 / 9 = 25.
  const i32 c0 = static_cast<i32>((startVolts_ + 10.0) * scale);
  u32 step = 0;
  if (points_ > 1) step = static_cast<u32>(static_cast<i32>((endVolts_ + 10.0) * scale) - c0) / (points_ - 1);
  caldacs_->selectCaldac(static_cast<i32>(swept_), status, 0, 0);
  const f64 result = sweepReading(
      *ai_, pairs_, samples, c0, step, points_,
      [&](u16 code) { caldacs_->write(code, status); }, status);
  caldacs_->selectCaldac(static_cast<i32>(searched_), status, 0, 0);
  return result;
}
}  // namespace nQVTNR100
