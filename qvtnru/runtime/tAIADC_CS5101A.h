#pragma once
// The CS5101A converter: an ADC whose reset is strobed and then polled for its done bit, with a
// deadline of three seconds. A reset that is still pending is waited for before the next one and
// before the converter is committed.
#include "qvtnru/runtime/tAIADC.h"
#include "qvtnru/support/tTimerStopwatch.h"

namespace nQVTNP100 {
class tAIADC_CS5101A : public tAIADC {
 public:
  static constexpr u64 kResetDeadline = 3;
  static constexpr i32 kResetDeadlineUnit = nQVPAL100::kTimeUnitSecond;
  static constexpr i32 kStatusResetTimeout = -50152;

  tAIADC_CS5101A(const nQVTNR100::tBoardADCDescriptor* record, nQVZRK200::tZRKHelper* helper,
                 nQVMDBG100::tStatus2& status);

  // Waits for a pending reset.
  void prepare(nQVMDBG100::tStatus2& status) override;
  // Waits for a pending reset, strobes a new one and, with `wait`, waits for it.
  void beginReset(bool wait, nQVMDBG100::tStatus2& status) override;

  bool isResetPending() const { return resetPending_ != 0; }

 private:
  void waitForReset(nQVMDBG100::tStatus2& status);
  void _atomicBeginReset(nQVMDBG100::tStatus2& status);
  bool _atomicCheckForResetDone(nQVMDBG100::tStatus2& status);
  void restartDeadline();

  u32 resetPending_ = 0;
  nQVTNR100::tTimerStopwatch deadline_;
};
}  // namespace nQVTNP100
