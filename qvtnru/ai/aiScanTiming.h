#pragma once
// Scan-rate arithmetic of the AI timing expert over the board record: the shortest scan period, the
// highest and the fastest scan rates, the automatic convert rate, the convert delay in ticks and
// the packed read timeout. A board record without its AI timing data is -50004.
#include "framework/dbg/tStatus2.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/support/f64k.h"

namespace nQVTNX100 {
inline constexpr u32 kDelayUnitTicks = 10304;
inline constexpr u32 kDelayUnitSeconds = 10364;

// The board values these computations read; all null-checked once.
struct tAIScanBoardValues {
  f64 timebaseRate = 0.0;  // the board timebase, Hz
  u32 resolutionBits = 0;
  u32 conversionTicks = 0;
  u32 overheadTicks = 0;
  u32 minDivisorOneChannel = 0;
  u32 minDivisorSeveralChannels = 0;
  const f64* filterRate = nullptr;  // or null
  const nQVTNR100::tBoardAITimingLimits* limits = nullptr;
};

// False (and -50004 under a status without an error) when the record lacks a needed part.
bool readAIScanBoardValues(const nQVTNR100::tBoardDescriptor* board, tAIScanBoardValues& out,
                           nQVMDBG100::tStatus2& status);

// (n - 1) x q + last, with q the convert period p (overhead ticks / tb when p is unset) and last
// q when `flag` is set and q exceeds overhead + x, else overhead + x. -1.0 under an error.
f64 computeMinimumScanPeriod(const nQVTNR100::tBoardDescriptor* board, u32 n, f64 x, const nQVTNR100::f64k& p,
                             nQVMDBG100::tStatus2& status, u32 flag);
// 1 / the shortest scan period with the delay 1 / delayRate and the convert period 1 / convertRate.
f64 computeMaximumScanRate(const nQVTNR100::tBoardDescriptor* board, u32 n, f64 delayRate,
                           const nQVTNR100::f64k& convertRate, nQVMDBG100::tStatus2& status);
// 1 / (n conversions, plus the delay when it is longer than one conversion); an unset delay becomes
// the board's smallest convert delay (the caller's value changes).
f64 computeFastestScanRate(nQVTNR100::f64k& delay, f64 convertRate, u32 n, const nQVTNR100::tBoardDescriptor* board,
                           nQVMDBG100::tStatus2& status);
// The automatic convert rate; may write `delay`. Unset for track-and-hold scanning of one channel.
nQVTNR100::f64k chooseConvertRate(const nQVTNR100::f64k& sampleRate, f64 maxConvertRate, u32 n,
                                  nQVTNR100::f64k& delay, const nQVTNR100::tBoardDescriptor* board,
                                  u32 scanningMode, u32 packScans, u32 noAccessoryPeriod,
                                  u32 alternateConvertLimit, nQVMDBG100::tStatus2& status);

// A convert delay in timebase ticks: the delay is first cut to a whole multiple of 1e-8, then
// taken as ticks (unit 10304) or multiplied by `timebaseRate` (unit 10364); clamped to u32.
u32 convertDelayTicks(f64 delay, u32 unit, f64 timebaseRate);
// The highest sample rate a convert clock allows: 1 / the shortest scan period, lowered to a whole
// fraction of the sample timebase when it is known, cut to a multiple of 1e-9.
f64 highestConvertClockScanRate(const nQVTNR100::tBoardDescriptor* board, u32 n, f64 convertDelay, f64 convertRate,
                                const nQVTNR100::f64k& sampleTimebaseRate, nQVMDBG100::tStatus2& status);
// 0x80000000 + the timeout in whole milliseconds (0 to 4294967295) masked to 30 bits.
u32 packReadTimeout(f64 seconds);
// 0 without a convert-period field (8784 = 4294967295); else 1 for 8783 = 12487, 2 for 12530.
u32 convertPeriodFieldCode(u32 attribute8784, u32 attribute8783);
}  // namespace nQVTNX100
