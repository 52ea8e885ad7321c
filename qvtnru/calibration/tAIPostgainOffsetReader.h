#pragma once
// The offset after the gain stage: the reading at gain B less the pregain offset amplified by gain B.
#include "qvtnru/calibration/tAIPregainOffsetReader.h"

namespace nQVTNR100 {
class tAIPostgainOffsetReader : public tAIPregainOffsetReader {
 public:
  using tAIPregainOffsetReader::tAIPregainOffsetReader;
  void readInto(u32 samples, f64* out, nQVMDBG100::tStatus2& status) override;
  f64 read(u32 samples, nQVMDBG100::tStatus2& status) override;
};
}  // namespace nQVTNR100
