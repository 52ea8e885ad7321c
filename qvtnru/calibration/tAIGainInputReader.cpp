/*
 * Averages pair A, then pair B, with the same range and divisor, and returns the difference, in
 * which an offset common to both pairs cancels out.
 */
#include "qvtnru/calibration/tAIGainInputReader.h"

#include "qvtnru/calibration/readerSupport.h"

namespace nQVTNR100 {
void tAIGainInputReader::readInto(u32, f64*, nQVMDBG100::tStatus2& status) {
  refuseReadInto(status, "source/qvmfxr/cal/readers/tAIGainInputReader", 96);
}

f64 tAIGainInputReader::read(u32 samples, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0.0;
  const f64 a = pairs_.readA(*ai_, samples, status);
  const f64 b = pairs_.readB(*ai_, samples, status);
  return a - b;
}
}  // namespace nQVTNR100
