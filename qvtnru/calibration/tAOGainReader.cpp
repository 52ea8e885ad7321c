/*
 * Reprograms the output channel on each read, then lets readCodeDifference take the reading at
 * both codes; a request to fill an array is refused.
 */
#include "qvtnru/calibration/tAOGainReader.h"

#include "qvtnru/calibration/readerSupport.h"

namespace nQVTNR100 {
void tAOGainReader::readInto(u32, f64*, nQVMDBG100::tStatus2& status) {
  refuseReadInto(status, "source/qvmfxr/cal/readers/tAOGainReader", 78);
}

f64 tAOGainReader::read(u32, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0.0;
  ao_->configureChannel(aoChannel_, 0, aoWord_, 0, 0, 0, status);
  return readCodeDifference(*ai_, *ao_, aoChannel_, code1_, code2_, status);
}
}  // namespace nQVTNR100
