/*
 * Measures a code pair and leaves the channel configuration alone, so the output must already be
 * configured; a request to fill an array is refused.
 */
#include "qvtnru/calibration/tAOLinearityReader.h"

#include "qvtnru/calibration/readerSupport.h"

namespace nQVTNR100 {
void tAOLinearityReader::readInto(u32, f64*, nQVMDBG100::tStatus2& status) {
  refuseReadInto(status, "source/qvmfxr/cal/readers/tAOLinearityReader", 72);
}

f64 tAOLinearityReader::read(u32, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return -10.0;
  return readCodeDifference(*ai_, *ao_, aoChannel_, code1_, code2_, status);
}
}  // namespace nQVTNR100
