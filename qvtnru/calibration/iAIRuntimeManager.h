#pragma once
// What calibration asks of analog input: a finite acquisition of one channel or a scan of channels
// at a range, a divisor and a number of samples, read back as raw ADC codes or one average per
// channel.
#include "framework/dbg/tStatus2.h"
#include "framework/pal/tVector.h"
#include "qvtnru/support/tExactValue.h"

namespace nQVTNR100 {
class iAIRuntimeManager {
 public:
  virtual ~iAIRuntimeManager() = default;
  // Builds the primitive chain in the manager's runtime; nothing while one exists.
  virtual void open(nQVMDBG100::tStatus2& status) = 0;
  // One scan entry per channel of the list, all with the same inputs, range and words. A null
  // range measures with [0, 0].
  virtual void configureScan(u32 firstInput, u32 secondInput, const tExactInterval* range, u32 scanWord, u32 divisor,
                             u32 samples, const nQVPAL100::tVector<u32>& channels, nQVMDBG100::tStatus2& status,
                             u32 entryWord7, u32 entryWord9) = 0;
  virtual void configureChannel(u32 firstInput, u32 secondInput, const tExactInterval* range, u32 scanWord,
                                u32 divisor, u32 samples, nQVMDBG100::tStatus2& status, u32 entryWord7, u32 channel,
                                u32 entryWord9) = 0;
  // One complete acquisition into `buffer` (room for samples x channels samples); the scans read.
  virtual u32 readRaw(u8* buffer, nQVMDBG100::tStatus2& status) = 0;
  // One acquisition into the manager's buffer, then out[c] := the mean code of channel c (0.0 each
  // after an error).
  virtual void readAverages(f64* out, nQVMDBG100::tStatus2& status) = 0;
  virtual void close(nQVMDBG100::tStatus2& status) = 0;
  // Bytes per sample in the buffer: 2 or 4.
  virtual void setSampleSize(u32 bytes, nQVMDBG100::tStatus2& status) = 0;
  virtual u32 getSampleSize(nQVMDBG100::tStatus2& status) = 0;
  virtual void getBuffer(u8** out, nQVMDBG100::tStatus2& status) = 0;
  // Control 4102 to the ADC primitive.
  virtual void sendADCControl(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVTNR100
