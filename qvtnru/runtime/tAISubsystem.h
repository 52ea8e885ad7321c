#pragma once
// A device's AI primitives for on-demand reads, moved through commit, start, stop and uncommit in a
// fixed order; a step that fails undoes the steps before it. The immediate tap takes part only
// while a supervisor has reserved it.
#include "framework/orb/tGUID.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/runtime/tBaseAISubsystem.h"

namespace nQVZRK200 {
class tZRKHelper;
}
namespace nQVTNRLP100 {
class tMemMappedTarnSeries;
}

namespace nQVTNP100 {
class tAIHardwareHolder;
class tBaseAIADC;
class tBaseAIDeviceFIFO;
class tAITimingControllerPrimitive;
class tBaseAIImmediateTap;

class tAISubsystem final : public tBaseAISubsystem {
 public:
  // The ADC (a CS5101A where the board's ADC record says so), timing controller, FIFO and tap of
  // the board; one that cannot be allocated stays null (-50352).
  tAISubsystem(const nQVTNR100::tBoardDescriptor* board, tAIHardwareHolder& holder, nQVMDBG100::tStatus2& status);
  ~tAISubsystem() override;  // tap, FIFO, timing controller, ADC

  bool isValid() const override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void start(nQVMDBG100::tStatus2& status) override;
  void convert(nQVMDBG100::tStatus2& status) override;
  void passThrough(nQVMDBG100::tStatus2& status) override;
  void stop(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;

  tBaseAIADC* getADC() const { return adc_; }
  tAITimingControllerPrimitive* getTimingController() const { return timing_; }
  tBaseAIDeviceFIFO* getFIFO() const { return fifo_; }
  tBaseAIImmediateTap* getTap() const { return tap_; }
  bool isTapInvolved() const { return tapInvolved_ != 0; }

 private:
  tBaseAIADC* adc_ = nullptr;
  tAITimingControllerPrimitive* timing_ = nullptr;
  tBaseAIDeviceFIFO* fifo_ = nullptr;
  tBaseAIImmediateTap* tap_ = nullptr;
  u32 tapInvolved_ = 0;
  const nQVTNR100::tBoardDescriptor* board_;
  nQVZRK200::tZRKHelper* helper_;
  nQVTNRLP100::tMemMappedTarnSeries* map_;
  const nQVORB100::tGUID* device_;
};
}  // namespace nQVTNP100
