#pragma once
// The board's AI FIFO: its flags in the timing chip's AI status register, its data register in the
// board's register map, and its clear strobe.
#include "framework/zrk/tZRKHelper.h"
#include "qvtnru/runtime/tBaseAIDeviceFIFO.h"
#include "qvtnru/runtime/tMemMappedTarnSeries.h"

namespace nQVTNP100 {
class tAIHardwareHolder;

class tAIDeviceFIFO : public tBaseAIDeviceFIFO {
 public:
  // State 1; clears the FIFO mode bits 6 and 7 of the chip's AI FIFO configuration soft copy and
  // marks it dirty (the chip helper writes it later).
  tAIDeviceFIFO(const nQVTNR100::tBoardAIFIFODescriptor* record, const tAIHardwareHolder& holder,
                nQVMDBG100::tStatus2& status);
  ~tAIDeviceFIFO() override;

  bool isValid() const override { return tBaseAIDeviceFIFO::isValid() && helper_ && map_; }
  void commit(nQVMDBG100::tStatus2& status) override { setStateIfOK(kStateCommitted, status); }
  void start(nQVMDBG100::tStatus2& status) override { setStateIfOK(kStateRunning, status); }
  void stop(nQVMDBG100::tStatus2& status) override { setStateIfOK(kStateCommitted, status); }
  void uncommit(nQVMDBG100::tStatus2& status) override { setStateIfOK(kStateIdle, status); }
  // The tap's read routines poll these three; final and inline, so that a caller holding this
  // class calls them directly.
  bool readOverflowFlag(nQVMDBG100::tStatus2& status) final { return statusBit(10, status); }
  bool readEmptyFlag(nQVMDBG100::tStatus2& status) override { return statusBit(12, status); }
  bool readFlag14(nQVMDBG100::tStatus2& status) override { return statusBit(14, status); }
  bool readFlag13(nQVMDBG100::tStatus2& status) override { return statusBit(13, status); }
  // Up to `count` samples into consecutive slots, stopping at an error; the number stored.
  u32 readSamples(u16* buffer, u32 count, nQVMDBG100::tStatus2& status) override;
  u32 readSample(u16* out, nQVMDBG100::tStatus2& status) final {
    if (status.isFatal()) return 0;
    *out = map_->readAIFIFOData(status);
    return status.isNotFatal() ? 1 : 0;
  }
  void clear(nQVMDBG100::tStatus2& status) override;
  // True when the FIFO holds a sample, and under an error.
  bool isNotEmpty(nQVMDBG100::tStatus2& status) final {
    if (status.isFatal()) return true;
    return (helper_->getRegisters()->readAIStatus(status) & nQVZRK200::tMemMappedZRK::kAIStatusFIFOEmpty) == 0;
  }

 private:
  bool statusBit(u32 bit, nQVMDBG100::tStatus2& status) {
    if (status.isFatal()) return false;
    return (helper_->getRegisters()->readAIStatus(status) >> bit & 1u) != 0;
  }
  nQVZRK200::tZRKHelper* helper_;
  nQVTNRLP100::tMemMappedTarnSeries* map_;
};
}  // namespace nQVTNP100
