/*
 * Turns the voltage span into a start code and a whole-number code step, then lets sweepReading
 * take the readings while a callback sets AO channel 0; only read gives a result, as readInto is
 * refused.
 */
#include "qvtnru/calibration/tSweepingAIGainInputReader.h"

#include "qvtnru/calibration/readerSupport.h"

namespace nQVTNR100 {
void tSweepingAIGainInputReader::readInto(u32, f64*, nQVMDBG100::tStatus2& status) {
  refuseReadInto(status, "source/qvmfxr/cal/readers/tSweepingAIGainInputReader", 196);
}

f64 tSweepingAIGainInputReader::read(u32 samples, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0.0;
  const f64 scale = static_cast<f64>(1u << dacBits_) / 20.0;
  const i32 c0 = static_cast<i32>(scale * startVolts_);
  u32 step = 0;
  // The division drops the remainder, so the last point can fall short of the end: 12 bits, -9 to
  // 9 V and 10 points give codes from -1843 in steps of 409, ending at 1838 instead of 1843. A
  // single point stays at the start.
  if (points_ > 1) step = static_cast<u32>(static_cast<i32>(scale * endVolts_) - c0) / (points_ - 1);
  ao_->configureChannel(0, 0, 1, 0, 0, 0, status);
  return sweepReading(
      *ai_, pairs_, samples, c0, step, points_,
      [&](u16 code) { ao_->writeCode(0, code, status); }, status);
}
}  // namespace nQVTNR100
