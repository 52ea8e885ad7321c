#include "qvtnru/calibration/tAIGainInputReader.h"

#include "qvtnru/calibration/readerSupport.h"

namespace nQVTNR100 {
void tAIGainInputReader::readInto(u32, f64*, nQVMDBG100::tStatus2& status) {
  refuseReadInto(status, "source/qvmfxr/cal/readers/tAIGainInputReader", 96);
}

f64 tAIGainInputReader::read(u32 samples, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0.0;
  configureInputs(*ai_, a1_, a2_, range_, scanWord_, divisor_, samples, status);
  const f64 a = readAverage(*ai_, status);
  configureInputs(*ai_, b1_, b2_, range_, scanWord_, divisor_, samples, status);
  const f64 b = readAverage(*ai_, status);
  return a - b;
}
}  // namespace nQVTNR100
