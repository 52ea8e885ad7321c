/*
 * Forwards both readings to the AI runtime manager; the single reading gives 0.0, without
 * measuring, when the status already holds an error.
 */
#include "qvtnru/calibration/tInputReader.h"

#include "qvtnru/calibration/readerSupport.h"

namespace nQVTNR100 {
void tInputReader::readInto(u32, f64* out, nQVMDBG100::tStatus2& status) { ai_->readAverages(out, status); }

f64 tInputReader::read(u32, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0.0;
  return readAverage(*ai_, status);
}
}  // namespace nQVTNR100
