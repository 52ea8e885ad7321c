#pragma once
// The board registers the AI chain supervisors use: the FIFO data register of the board window, and
// the AI status, FIFO count and strobe registers of the timing chip's window (tMemMappedZRK,
// tZRKHelper).
#include "framework/zrk/tMemMappedZRK.h"
#include "framework/zrk/tZRKHelper.h"

namespace nQVTNR100::nAIChainRegisters {
inline constexpr u32 kFIFOData = 0x1C;
inline constexpr u32 kStatus = nQVZRK200::tMemMappedZRK::kAIStatusOffset;
inline constexpr u32 kFIFOCount = nQVZRK200::tMemMappedZRK::kAIFIFOCountOffset;
inline constexpr u32 kStrobe = nQVZRK200::tMemMappedZRK::kStrobeOffset;
inline constexpr u16 kStrobeConvert = 1u << nQVZRK200::tZRKHelper::kStrobeAIConvert;
inline constexpr u16 kStrobeFIFOClear = 1u << nQVZRK200::tZRKHelper::kStrobeAIFIFOClear;
inline constexpr u16 kStrobeADCReset = 1u << nQVZRK200::tZRKHelper::kStrobeADCReset;
}  // namespace nQVTNR100::nAIChainRegisters
