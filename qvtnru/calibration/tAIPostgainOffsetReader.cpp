/*
 * Takes the inherited readings at both gains and removes the amplified pregain part. With gains 1
 * and 100, readings of 7 and 205 give 205 - 2 x 100 = 5.
 */
#include "qvtnru/calibration/tAIPostgainOffsetReader.h"

#include "qvtnru/calibration/readerSupport.h"

namespace nQVTNR100 {
void tAIPostgainOffsetReader::readInto(u32, f64*, nQVMDBG100::tStatus2& status) {
  refuseReadInto(status, "source/qvmfxr/cal/readers/tAIPostgainOffsetReader", 90);
}

f64 tAIPostgainOffsetReader::read(u32 samples, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0.0;
  const tPair pair = readBothGains(samples, status);
  return pair.atGainB - pregainOffset(pair) * static_cast<f64>(gainB());
}
}  // namespace nQVTNR100
