#pragma once
// The raw register loop of an emulated board's AI FIFO, for baselines: the accesses a plain read
// routine must make and nothing else. A scan of n samples is, per sample, an AI status read and,
// while the FIFO is not empty, a data read, then the ADC-error and overflow status reads; with a
// convert before it, one convert strobe first.
#include "emulator/tBoard.h"
#include "framework/pal/busAccess.h"
#include "framework/pal/tBus.h"
#include "framework/zrk/tMemMappedZRK.h"
#include "framework/zrk/tZRKHelper.h"

namespace nBench {
class tRawFIFOReader {
 public:
  explicit tRawFIFOReader(nTarnEmu::tBoard& board) : board_(board) {}
  ~tRawFIFOReader() {
    board_.bus().unmap(&chip_, nullptr);
    board_.bus().unmap(&registers_, nullptr);
  }
  tRawFIFOReader(const tRawFIFOReader&) = delete;
  tRawFIFOReader& operator=(const tRawFIFOReader&) = delete;

  bool mapped() const { return registers_ && chip_; }
  // 1 when the scan came whole without an error flag, else 0.
  u32 readScan(u16* buffer, u32 n) const {
    using nQVZRK200::tMemMappedZRK;
    u32 i = 0;
    for (; i < n && !(nQVPAL100::busRead16(status_) & tMemMappedZRK::kAIStatusFIFOEmpty); ++i)
      buffer[i] = nQVPAL100::busRead16(data_);
    const bool adc = nQVPAL100::busRead16(status_) & tMemMappedZRK::kAIStatusADCError;
    const bool overflow = nQVPAL100::busRead16(status_) & tMemMappedZRK::kAIStatusFIFOOverflow;
    return i == n && !adc && !overflow ? 1 : 0;
  }
  u32 convertAndReadScan(u16* buffer, u32 n) const {
    nQVPAL100::busWrite16(strobe_, 1u << nQVZRK200::tZRKHelper::kStrobeAIConvert);
    return readScan(buffer, n);
  }

 private:
  nTarnEmu::tBoard& board_;
  i32 code_ = 0;
  nQVPAL100::tBusMapping* registers_ = board_.bus().map(0, 0, 0, 0, &code_);
  nQVPAL100::tBusMapping* chip_ = board_.bus().map(nQVZRK200::tMemMappedZRK::kWindowIndex, 0, 0, 0, &code_);
  nQVPAL100::tBusAddress data_ = registers_ ? registers_->base + nTarnEmu::tBoard::kAIFIFODataOffset : 0;
  nQVPAL100::tBusAddress status_ = chip_ ? chip_->base + nQVZRK200::tMemMappedZRK::kAIStatusOffset : 0;
  nQVPAL100::tBusAddress strobe_ = chip_ ? chip_->base + nQVZRK200::tMemMappedZRK::kStrobeOffset : 0;
};
}  // namespace nBench
