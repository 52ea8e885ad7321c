#pragma once
// The AI timing controller of on-demand reads: learns its convert mode from the kernel companion at
// commit and issues software converts in that mode; sets the AI polarity in the timing chip.
//
// States: 5 while constructing, 1 idle, 2 committed, 3 running.
#include "framework/zrk/tZRKHelper.h"
#include "qvtnru/runtime/tBaseAITimingControllerPrimitive.h"

namespace nQVPAL100 {
class tBus;
}

namespace nQVTNP100 {
class tAITimingControllerPrimitive : public tBaseAITimingControllerPrimitive {
 public:
  static constexpr u32 kConvertStrobe = 1;      // the chip helper's synchronous convert strobe
  static constexpr u32 kConvertWritten4 = 2;    // 4 written to the strobe register
  static constexpr u32 kConvertWritten1 = 3;    // 1 written to the strobe register
  static constexpr u32 kFiniteModeSelector = 2;  // with convert mode 3: a finite acquisition

  tAITimingControllerPrimitive(const nQVTNR100::tBoardDescriptor* board, nQVPAL100::tBus* bus,
                               nQVZRK200::tMemMappedZRK* registers, nQVZRK200::tZRKHelper* helper,
                               nQVMDBG100::tStatus2& status);
  ~tAITimingControllerPrimitive() override = default;

  bool isValid() const override {
    return tBaseAITimingControllerPrimitive::isValid() && registers_ != nullptr && helper_ != nullptr;
  }
  // The convert function of the mode (none: nothing), then a bus synchronisation.
  void convert(nQVMDBG100::tStatus2& status) override;
  void start(nQVMDBG100::tStatus2& status) override;
  void stop(nQVMDBG100::tStatus2& status) override;
  // The convert-mode exchange with the kernel companion; a missing listener keeps the preset reply
  // (mode 0, selector 1, limit 0).
  void commit(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void setConvertMode(u32 mode, nQVMDBG100::tStatus2& status) override;
  // Bits 14 and 15 of the chip's AI configuration register both take bit 0 of `p`.
  void setPolarity(u16 p, nQVMDBG100::tStatus2& status) override;

  u32 getConvertMode() const { return convertMode_; }
  u32 getFiniteModeSelector() const { return finiteModeSelector_; }
  u32 getScanLimit() const { return scanLimit_; }
  u32 getEndStopFlag() const { return endStopFlag_; }
  bool hasConvertFunction() const { return convertFunction_ != nullptr; }
  nQVPAL100::tBus* getBus() const { return bus_; }

 private:
  using tConvertFunction = void (*)(nQVZRK200::tZRKHelper* helper, nQVMDBG100::tStatus2& status);
  void selectConvertFunction(u32 mode);

  nQVPAL100::tBus* bus_;
  u32 convertMode_ = 0;
  u32 finiteModeSelector_ = 0;
  u32 scanLimit_ = 0;
  u32 endStopFlag_ = 0;  // 0: the tap stops at the end of a finite acquisition
  [[maybe_unused]] const nQVTNR100::tBoardDescriptor* board_;
  nQVZRK200::tMemMappedZRK* registers_;
  nQVZRK200::tZRKHelper* helper_;
  tConvertFunction convertFunction_ = nullptr;
};
}  // namespace nQVTNP100
