#pragma once
// Strobe operations of the timing chip, over its register object. Strobe n writes bit n to the
// chip's strobe register: 0 AI convert, 1 AI FIFO clear, 2 AI convert (second path), 3 ADC reset.
// The synchronous forms wait until the strobe has reached the chip (a read of the AI status).
#include "framework/zrk/tMemMappedZRK.h"

namespace nQVZRK200 {
class QV_FRAMEWORK_API tZRKHelper {
 public:
  static constexpr u32 kStrobeAIConvert = 0;
  static constexpr u32 kStrobeAIFIFOClear = 1;
  static constexpr u32 kStrobeAIConvertAlternate = 2;
  static constexpr u32 kStrobeADCReset = 3;
  static constexpr u32 kStrobeCount = 16;

  explicit tZRKHelper(tMemMappedZRK* registers) : registers_(registers) {}
  virtual ~tZRKHelper() = default;

  tMemMappedZRK* getRegisters() const { return registers_; }
  // A strobe number of 16 or more raises -50003.
  void strobe(u32 number, nQVMDBG100::tStatus2& status);
  void strobeSync(u32 number, nQVMDBG100::tStatus2& status);
  void aiStrobeConvertSync(nQVMDBG100::tStatus2& status) { strobeSync(kStrobeAIConvert, status); }

 private:
  tMemMappedZRK* registers_;
};
}  // namespace nQVZRK200
