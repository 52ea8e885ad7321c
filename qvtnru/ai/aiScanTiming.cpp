/*
 * Computes scan and convert timing from a board record, working in seconds and converting to rates
 * at the end. The functions that take a board first pass it through readAIScanBoardValues,
 * directly or through computeMinimumScanPeriod, which checks the chain of records once. Two of
 * them fill in an unset convert delay through a reference, so the caller's variable may change.
 * Failures show in the status; the returned number alone does not tell them reliably.
 */
#include "qvtnru/ai/aiScanTiming.h"

#include <algorithm>
#include <cmath>

#include "qvtnru/experts/expertStatus.h"
#include "qvtnru/support/floorToU32.h"
#include "qvtnru/support/tTolerantDouble.h"

namespace nQVTNX100 {
using nQVTNR100::f64k;

namespace {
bool exceedsBy(f64 a, f64 b, f64 tolerance) { return nQVTNR100::tTolerantDouble{a, tolerance}.isGreaterThan(b); }
}  // namespace

bool readAIScanBoardValues(const nQVTNR100::tBoardDescriptor* board, tAIScanBoardValues& out,
                           nQVMDBG100::tStatus2& status) {
  const nQVTNR100::tBoardAIDescriptor* ai = board ? board->ai : nullptr;
  const nQVTNR100::tBoardAIConverter* converter = ai ? ai->converter : nullptr;
  const nQVTNR100::tBoardADCDescriptor* adc = converter ? converter->adc : nullptr;
  // A non-null adc implies non-null ai and converter, which makes the reads of ai here valid. out
  // is written only after this test, so a failure leaves it untouched.
  if (!adc || !ai->timingController || !board->timebase) {
    if (!status.isFatal()) isMissing(nullptr, status);
    return false;
  }
  out.timebaseRate = board->timebase->masterTimebaseRate;
  out.resolutionBits = adc->resolutionBits;
  out.conversionTicks = adc->conversionTicks;
  out.overheadTicks = adc->overheadTicks;
  out.minDivisorOneChannel = converter->convertPeriodOneChannel;
  out.minDivisorSeveralChannels = converter->convertPeriodSeveralChannels;
  // filterRate and limits are borrowed from the board record, so the values must not outlive it.
  out.filterRate = converter->frontEnd ? converter->frontEnd->filteredConversionRate : nullptr;
  out.limits = ai->timingController;
  return true;
}

f64 computeMinimumScanPeriod(const nQVTNR100::tBoardDescriptor* board, u32 n, f64 x, const f64k& p,
                             nQVMDBG100::tStatus2& status, u32 flag) {
  tAIScanBoardValues values;
  if (status.isFatal() || !readAIScanBoardValues(board, values, status)) return -1.0;
  const f64 o = values.overheadTicks / values.timebaseRate;
  const f64 q = p.known ? p.value : o;
  const f64 last = flag && q > o + x ? q : o + x;
  // With 5 us overhead, n = 4, x = 10 us and a known period of 20 us, the result is 60 + 15 = 75
  // us, or 60 + 20 = 80 us with flag set. n is converted before the subtraction so that 0 does not
  // wrap.
  return (static_cast<f64>(n) - 1.0) * q + last;
}

f64 computeMaximumScanRate(const nQVTNR100::tBoardDescriptor* board, u32 n, f64 delayRate, const f64k& convertRate,
                           nQVMDBG100::tStatus2& status) {
  const f64k period{convertRate.known ? 1.0 / convertRate.value : 0.0, convertRate.known};
  // Under an error the period is -1.0, so the returned rate is -1.0 as well.
  return 1.0 / computeMinimumScanPeriod(board, n, 1.0 / delayRate, period, status, 0);
}

f64 computeFastestScanRate(f64k& delay, f64 convertRate, u32 n, const nQVTNR100::tBoardDescriptor* board,
                           nQVMDBG100::tStatus2& status) {
  tAIScanBoardValues values;
  if (status.isFatal() || !readAIScanBoardValues(board, values, status)) return 0.0;
  const f64 cp = 1.0 / convertRate;
  if (!delay.known) delay = f64k{values.limits->minConvertDelay / values.timebaseRate, 1};
  const f64 dv = delay.get(status);
  const f64 scan = static_cast<f64>(n) * cp;
  // At 100 kHz and n = 4 the conversions take 40 us. A delay of 20 us is longer than one
  // conversion and gives 1 / 60 us; a delay of 10 us is not and gives 25 kHz.
  return 1.0 / (exceedsBy(dv, cp, 1e-7) ? scan + dv : scan);
}

f64k chooseConvertRate(const f64k& sampleRate, f64 maxConvertRate, u32 n, f64k& delay,
                       const nQVTNR100::tBoardDescriptor* board, u32 scanningMode, u32 packScans,
                       u32 noAccessoryPeriod, u32 alternateConvertLimit, nQVMDBG100::tStatus2& status) {
  f64k result;
  tAIScanBoardValues values;
  if (status.isFatal() || !readAIScanBoardValues(board, values, status)) return result;
  const bool wide = values.resolutionBits >= 16;
  f64 cp = 1.0 / maxConvertRate;
  const f64 settle = cp + (wide && scanningMode == 1 && n > 1 ? 2e-5 : 1e-5);
  const bool filterBound = alternateConvertLimit != 0 && n > 1 && values.filterRate;
  if (scanningMode == 3) {
    // Mode 3 returns before the delay is touched, so the caller's delay stays as it was.
    if (n <= 1) return result;
    if (!noAccessoryPeriod) cp += wide ? 2e-5 : 1e-5;
    result = f64k{sampleRate.known ? std::max(sampleRate.value * n, 1.0 / cp) : 1.0 / cp, 1};
    return result;
  }
  if (!delay.known) delay = f64k{values.limits->minConvertDelay / values.timebaseRate, 1};
  if (!sampleRate.known) {
    const f64 period = filterBound ? std::max(settle, 1.0 / *values.filterRate) : settle;
    return f64k{1.0 / period, 1};
  }
  const f64 sp = 1.0 / sampleRate.value;
  f64 per = sp / n;
  if (packScans) per /= 2.0;
  if (values.limits->directConvertRateFlag) return f64k{1.0 / per, 1};
  f64 period = filterBound ? std::min(1.0 / *values.filterRate, per) : std::min(per, settle);
  const f64 d = delay.get(status) + values.overheadTicks / values.timebaseRate;
  if (status.isFatal()) return result;
  // From here on delay includes the overhead ticks, for the caller too.
  delay = f64k{d, 1};
  // With one channel the quotient is minus infinity and the lower bounds decide.
  if (exceedsBy((static_cast<f64>(n) - 1.0) * period + d, sp, 1e-12)) {
    // Stretches or shrinks the gaps to what the sample period leaves. With sp = 50 us, n = 4,
    // period = 12.5 us and d = 20 us the scan needs 57.5 us, so the period becomes 30 / 3 = 10 us.
    period = (sp - d) / (static_cast<f64>(n) - 1.0);
    if (packScans) period /= 2.0;
  }
  // The lower bounds come last so that they win over the fit into the sample period.
  period = std::max(values.limits->minConvertDivisor / values.timebaseRate, period);
  if (scanningMode != 0) period = std::max(cp, period);
  return f64k{1.0 / period, 1};
}

u32 convertDelayTicks(f64 delay, u32 unit, f64 timebaseRate) {
  const f64 cut = std::floor(delay / 1e-8) * 1e-8;
  // 1.234e-6 s is cut to 1.23e-6, which at 20 MHz is 24.6 and gives 25 ticks. The small
  // subtraction keeps a product just above a whole number from costing another tick. Any unit
  // other than seconds is treated as ticks.
  return nQVTNR100::floorToU32(unit == kDelayUnitSeconds ? std::ceil(timebaseRate * cut - 1e-8) : std::ceil(cut));
}

f64 highestConvertClockScanRate(const nQVTNR100::tBoardDescriptor* board, u32 n, f64 convertDelay, f64 convertRate,
                                const f64k& sampleTimebaseRate, nQVMDBG100::tStatus2& status) {
  const f64 period = computeMinimumScanPeriod(board, n, convertDelay, f64k{1.0 / convertRate, 1}, status, 0);
  f64 rate = 1.0 / period;
  if (sampleTimebaseRate.known) {
    // The divisor is rounded up so the rate can only drop: 30 kHz from a 100 kHz timebase gives 4,
    // hence 25 kHz.
    const u32 k = nQVTNR100::floorToU32(std::ceil(sampleTimebaseRate.value / rate - 1e-7));
    rate = sampleTimebaseRate.value / k;
  }
  return std::floor(rate / 1e-9) * 1e-9;
}

u32 packReadTimeout(f64 seconds) {
  const u32 milliseconds = nQVTNR100::floorToU32(seconds * 1000.0);
  // 10 s is 10000 ms, packed as 0x80002710.
  return 0x80000000u + (milliseconds & 0x3FFFFFFFu);
}

u32 convertPeriodFieldCode(u32 attribute8784, u32 attribute8783) {
  // Tested first, so the missing field wins whatever attribute8783 holds.
  if (attribute8784 == 4294967295u) return 0;
  if (attribute8783 == 12487) return 1;
  return attribute8783 == 12530 ? 2 : 0;
}
}  // namespace nQVTNX100
