#pragma once
// Analog-input measurements of calibration: one channel or a scan configured, then read as raw
// codes or as one average per channel.
#include "framework/dbg/tStatus2.h"
#include "framework/pal/tVector.h"
#include "qvtnru/support/tExactValue.h"

namespace nQVTNR100 {
class iAIRuntimeManager {
 public:
  virtual ~iAIRuntimeManager() = default;
  virtual void open(nQVMDBG100::tStatus2& status) = 0;
  virtual void configureScan(u32 firstInput, u32 secondInput, const tExactInterval* range, u32 scanWord, u32 divisor,
                             u32 samples, const nQVPAL100::tVector<u32>& channels, nQVMDBG100::tStatus2& status,
                             u32 entryWord7, u32 entryWord9) = 0;
  virtual void configureChannel(u32 firstInput, u32 secondInput, const tExactInterval* range, u32 scanWord,
                                u32 divisor, u32 samples, nQVMDBG100::tStatus2& status, u32 entryWord7, u32 channel,
                                u32 entryWord9) = 0;
  virtual u32 readRaw(u8* buffer, nQVMDBG100::tStatus2& status) = 0;
  virtual void readAverages(f64* out, nQVMDBG100::tStatus2& status) = 0;
  virtual void close(nQVMDBG100::tStatus2& status) = 0;
  virtual void setSampleSize(u32 size, nQVMDBG100::tStatus2& status) = 0;
  virtual u32 getSampleSize(nQVMDBG100::tStatus2& status) = 0;
  virtual void getBuffer(u8** out, nQVMDBG100::tStatus2& status) = 0;
  virtual void sendADCControl(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVTNR100
