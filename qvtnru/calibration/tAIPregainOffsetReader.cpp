/*
 * Reads one input pair on two ranges, gain B first and then gain A, and solves for the offset
 * ahead of the amplifier. An offset added after the gain is the same in both readings and drops
 * out of their difference.
 */
#include "qvtnru/calibration/tAIPregainOffsetReader.h"

#include "qvtnru/calibration/readerSupport.h"

namespace nQVTNR100 {
void tAIPregainOffsetReader::readInto(u32, f64*, nQVMDBG100::tStatus2& status) {
  refuseReadInto(status, "source/qvmfxr/cal/readers/tAIPregainOffsetReader", 90);
}

tAIPregainOffsetReader::tPair tAIPregainOffsetReader::readBothGains(u32 samples, nQVMDBG100::tStatus2& status) {
  tPair pair{};
  configureInputs(*ai_, input1_, input2_, rangeB_, scanWord_, divisor_, samples, status);
  pair.atGainB = readAverage(*ai_, status);
  configureInputs(*ai_, input1_, input2_, rangeA_, scanWord_, divisor_, samples, status);
  pair.atGainA = readAverage(*ai_, status);
  return pair;
}

f64 tAIPregainOffsetReader::pregainOffset(const tPair& pair) const {
  const f32 gainDifference = gainB_ - gainA_;
  // The two gains must differ. Readings of 205 at gain 100 and 7 at gain 1 give 198 / 99 = 2.
  return (pair.atGainB - pair.atGainA) / static_cast<f64>(gainDifference);
}

f64 tAIPregainOffsetReader::read(u32 samples, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0.0;
  return pregainOffset(readBothGains(samples, status));
}
}  // namespace nQVTNR100
