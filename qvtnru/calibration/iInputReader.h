#pragma once
// One number measured from the present state of the circuit, for the caldac search. Readings are
// averages of raw ADC codes (or their differences), never volts.
#include "framework/dbg/tStatus2.h"

namespace nQVTNR100 {
class iInputReader {
 public:
  virtual ~iInputReader() = default;
  // The AI manager's per-channel averages; only the plain reader offers it.
  virtual void readInto(u32 samples, f64* out, nQVMDBG100::tStatus2& status) = 0;
  virtual f64 read(u32 samples, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVTNR100
