/*
 * Finds caldac codes by closing a loop through the hardware: write a code, wait, take a reading,
 * compare it with the target. The calibrate methods differ only in their preparation; each picks a
 * range with findRangeForGain, builds a reader, selects the caldac and hands over to searchCaldac.
 * The caldac manager holds the selection, and writeCode writes to whatever is selected, so the
 * selection must come before the search and a reader that changes it must restore it.
 * setMeasurement has to supply the scan word, divisor and sample count beforehand, as they start
 * at 0.
 */
#include "qvtnru/calibration/tDACCalibrator.h"

#include <cmath>

#include "qvtnru/calibration/tAIGainInputReader.h"
#include "qvtnru/calibration/tAIPostgainOffsetReader.h"
#include "qvtnru/calibration/tAIPregainOffsetReader.h"
#include "qvtnru/calibration/tAOGainReader.h"
#include "qvtnru/calibration/tAOLinearityReader.h"
#include "qvtnru/calibration/tCaldacSweepingAIGainInputReader.h"
#include "qvtnru/calibration/tInputReader.h"
#include "qvtnru/calibration/tSweepingAIGainInputReader.h"
#include "qvtnru/runtime/tAIFrontEndIntervalConstraintAlgorithm.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/tTimerStopwatch.h"

namespace nQVTNR100 {
namespace {
constexpr const char* kSource = "source/qvmfxr/cal/tDACCalibrator";
constexpr i32 kBracketLine = 752;
constexpr u32 kStepBits = 8;
constexpr u32 kSweepDACBits = 12;
constexpr u32 kSweepCaldacBits = 8;
constexpr u32 kSweepPoints = 10;
// In the caldac sweep this one supplies the stimulus while kSweepSearchedCaldac is being
// calibrated; the AO sweep searches that same caldac.
constexpr u32 kSweptCaldac = 37;
constexpr u32 kSweepSearchedCaldac = 20;
// The words that follow the status in a selection: (0, 0) for AI caldacs, (2, channel) for AO ones.
constexpr u32 kAOSelectionWord = 2;

// A range reaches below zero. Aligning its low end with a zero of its unit scales the mantissa by a
// positive power of ten, so the sign of the mantissa decides.
bool isBipolar(const tExactInterval& range) { return range.low.mantissa < 0; }
}  // namespace

// Waiting after each write lets the reading that follows see the new code settled. The last write
// of a search waits too, so the next step starts from a settled caldac.
void tDACCalibrator::writeCode(u32 code, nQVMDBG100::tStatus2& status) {
  caldacs_->write(code & 0xFFFF, status);
  waitSettleTime(settleTime_);
}

void tDACCalibrator::selectAICaldac(u32 caldac, nQVMDBG100::tStatus2& status) {
  caldacs_->selectCaldac(static_cast<i32>(caldac), status, 0, 0);
}

void tDACCalibrator::selectAOCaldac(u32 caldac, u32 aoChannel, nQVMDBG100::tStatus2& status) {
  caldacs_->selectCaldac(static_cast<i32>(caldac), status, kAOSelectionWord, aoChannel);
}

void tDACCalibrator::configureAI(u32 aiChannel, const tExactInterval* range, nQVMDBG100::tStatus2& status) {
  ai_->configureChannel(aiChannel, kGroundedInput, range, scanWord_, divisor_, samples_, status, 0, 0, 0);
}

// Example with 3 bits, target 5.2 and a reading equal to the code: the ends 0 and 7 bracket the
// target, 4 is too low, 6 is too high, 5 is too low. The candidates are then 6 (off by 0.8) and 5
// (off by 0.2), so 5 is written again and returned.
u32 tDACCalibrator::searchCaldac(iInputReader& reader, u32 samples, u32 bits, f64 target,
                                 nQVMDBG100::tStatus2& status) {
  writeCode(0, status);
  const f64 atZero = reader.read(samples, status);
  if (status.isFatal()) return 0;
  // The end code is 255 for 8 bits. bits must lie between 1 and 16: the middle code shifts by bits
  // - 1, and the code is cut to 16 bits.
  const u32 fullScale = static_cast<u16>((1u << bits) - 1);
  writeCode(fullScale, status);
  const f64 atFullScale = reader.read(samples, status);
  if (status.isFatal()) return 0;

  // The comparisons are strict, so an end reading equal to the target passes. The error does not
  // return at once: the loop runs on under the fatal status and the check after it returns the
  // middle code, 128 for 8 bits.
  if ((atZero > target && atFullScale > target) || (target > atZero && target > atFullScale))
    raiseAtLine(status, kStatusCaldacCannotBracket, kSource, kBracketLine);
  // Taking the direction from the end readings lets the same loop serve a caldac whose reading
  // falls as its code grows.
  const bool rising = atFullScale > atZero;

  // The candidates are the last code measured too high and the last measured too low: the two that
  // bracket the target once the bits are decided. Of a monotone response they are the nearest of all
  // the codes measured; a reading pinned at the converter's end (a unipolar range below zero) cannot
  // win from outside the bracket.
  struct tCandidate {
    bool measured = false;
    u32 code = 0;
    f64 reading = 0.0;
    u32 order = 0;
  } high, low;
  u32 bit = 1u << (bits - 1);
  u32 code = bit;
  writeCode(code, status);
  f64 reading = reader.read(samples, status);
  for (u32 i = 0; i < bits; ++i) {
    // This judges the code, not the reading: on a falling response a code is too high when its
    // reading is below the target. A reading equal to the target counts as too low, so its bit is
    // kept.
    const bool tooHigh = (rising && reading > target) || (!rising && target > reading);
    (tooHigh ? high : low) = {true, code, reading, i};
    // The lowest bit has been measured by now; leaving here avoids a write and a reading that
    // decide nothing.
    if (i + 1 == bits) break;
    // A code that was too high loses the bit just tried, otherwise the bit stays; the next lower
    // bit is then set for the next trial.
    if (tooHigh) code &= ~bit;
    bit >>= 1;
    code |= bit;
    writeCode(code, status);
    reading = reader.read(samples, status);
  }
  if (status.isFatal()) return 1u << (bits - 1);  // under an error (a failed bracket test): the middle code
  // When each trial fell on the same side there is only one candidate, the last code tried.
  const tCandidate* best = high.measured ? &high : &low;
  if (high.measured && low.measured) {
    const f64 h = std::fabs(high.reading - target), l = std::fabs(low.reading - target);
    // On equal distances the lower order wins, that is the code measured first.
    best = l < h || (l == h && low.order < high.order) ? &low : &high;
  }
  // The last code tried need not be the best one, and the caldac has to be left at the code that
  // is returned.
  writeCode(best->code, status);
  return best->code;
}

// The result points into the board's table or at kZeroInterval and is never null, so callers
// neither check nor free it.
const tExactInterval* tDACCalibrator::findRangeForGain(f32 gain, u32 polarity, nQVMDBG100::tStatus2& status) const {
  u32 wanted = 0;
  for (u32 i = 0; i < kCalibrationGainCount; ++i) {
    // The exact comparison suits gains passed as the table's own values: 5.0 gives index 3.
    // Without a match wanted stays 0.
    if (kCalibrationGains[i] == gain) {
      wanted = i;
      break;
    }
  }
  if (!board_ || !board_->ai || !board_->ai->converter || !board_->ai->converter->frontEnd) return &kZeroInterval;
  const tAIFrontEndIntervalSet* intervals = board_->ai->converter->frontEnd->intervals;
  if (!intervals || !intervals->gainRanges) return &kZeroInterval;
  const nQVTNRLP100::tAIFrontEndIntervalConstraintAlgorithm ranges(intervals);
  const bool wantBipolar = polarity == kPolarityBipolar;
  // An entry with a null range ends the table.
  for (const tAIGainRange* entry = intervals->gainRanges; entry->range; ++entry) {
    if (isBipolar(*entry->range) != wantBipolar) continue;
    // Within one polarity the entries must be ordered by rising gain index: the first larger index
    // ends the search. The polarity test comes first so that entries of the other polarity cannot
    // end it early.
    if (entry->gainIndex > wanted) break;
    if (entry->gainIndex < wanted) continue;
    // A matching entry that is not among the board's ranges is passed over, and a later one with
    // the same index may still be taken.
    if (ranges.containsInterval(entry->range, status)) return entry->range;
  }
  return &kZeroInterval;
}

u32 tDACCalibrator::calibrateAIGainBySweepingAO(u32 inputA1, u32 inputA2, u32 inputB1, u32 inputB2, f32 gain,
                                                f64 target, f64 startVolts, f64 endVolts,
                                                nQVMDBG100::tStatus2& status) {
  tSweepingAIGainInputReader reader(ai_, ao_, inputA1, inputA2, inputB1, inputB2,
                                    findRangeForGain(gain, kPolarityBipolar, status), scanWord_, divisor_,
                                    kSweepDACBits, startVolts, endVolts, kSweepPoints);
  // The search writes its first code before it takes a reading, so the caldac must be selected by
  // now.
  selectAICaldac(kSweepSearchedCaldac, status);
  return searchCaldac(reader, samples_, kStepBits, target, status);
}

u32 tDACCalibrator::calibrateAIGainBySweepingCaldac(u32 inputA1, u32 inputA2, u32 inputB1, u32 inputB2, f32 gain,
                                                    f64 target, f64 startVolts, f64 endVolts,
                                                    nQVMDBG100::tStatus2& status) {
  // Each reading selects kSweptCaldac for the stimulus and then kSweepSearchedCaldac again;
  // without that return the search would write its codes to the stimulus.
  tCaldacSweepingAIGainInputReader reader(ai_, caldacs_, kSweptCaldac, kSweepSearchedCaldac, inputA1, inputA2,
                                          inputB1, inputB2, findRangeForGain(gain, kPolarityBipolar, status),
                                          scanWord_, divisor_, kSweepCaldacBits, startVolts, endVolts, kSweepPoints);
  selectAICaldac(kSweepSearchedCaldac, status);
  return searchCaldac(reader, samples_, kStepBits, target, status);
}

u32 tDACCalibrator::calibrateAIGain(u32 caldac, u32 inputA1, u32 inputA2, u32 inputB1, u32 inputB2, u32 polarity,
                                    f32 gain, f64 target, nQVMDBG100::tStatus2& status) {
  tAIGainInputReader reader(ai_, inputA1, inputA2, inputB1, inputB2, findRangeForGain(gain, polarity, status),
                            scanWord_, divisor_);
  selectAICaldac(caldac, status);
  return searchCaldac(reader, samples_, kStepBits, target, status);
}

u32 tDACCalibrator::calibrateAIOffset(u32 caldac, u32 polarity, f32 gain, f64 target, nQVMDBG100::tStatus2& status) {
  const tExactInterval* range = findRangeForGain(gain, polarity, status);
  tInputReader reader(ai_, range);
  // This reader is given no channel, scan word or divisor, so the input is configured here, once
  // for the whole search.
  configureAI(kGroundedInput, range, status);
  selectAICaldac(caldac, status);
  return searchCaldac(reader, samples_, kStepBits, target, status);
}

u32 tDACCalibrator::calibrateAIPregainOffset(u32 caldac, u32 bits, f32 gainB, f32 gainA, u32 polarity, f64 target,
                                             nQVMDBG100::tStatus2& status) {
  // The reader compares two gains, each with its own range of the same polarity, so it receives
  // the scan word and divisor and the AI is not configured here.
  tAIPregainOffsetReader reader(ai_, gainB, findRangeForGain(gainB, polarity, status), gainA,
                                findRangeForGain(gainA, polarity, status), kGroundedInput, kGroundedInput, scanWord_,
                                divisor_);
  selectAICaldac(caldac, status);
  return searchCaldac(reader, samples_, bits, target, status);
}

u32 tDACCalibrator::calibrateAIPostgainOffset(u32 caldac, f32 gainB, f32 gainA, u32 polarity, f64 target,
                                              nQVMDBG100::tStatus2& status) {
  tAIPostgainOffsetReader reader(ai_, gainB, findRangeForGain(gainB, polarity, status), gainA,
                                 findRangeForGain(gainA, polarity, status), kGroundedInput, kGroundedInput,
                                 scanWord_, divisor_);
  selectAICaldac(caldac, status);
  return searchCaldac(reader, samples_, kStepBits, target, status);
}

u32 tDACCalibrator::calibrateAOGain(u32 caldac, u32 aoChannel, u32 aoWord, u32 aiChannel, u32 polarity, f32 gain,
                                    f64 target, u32 code1, u32 code2, nQVMDBG100::tStatus2& status) {
  const tExactInterval* range = findRangeForGain(gain, polarity, status);
  // The reader receives the AO word along with both codes, so only the AI channel is configured
  // here; the linearity step configures its AO channel itself.
  tAOGainReader reader(ai_, ao_, aoWord, aoChannel, static_cast<u16>(code1), static_cast<u16>(code2), range);
  configureAI(aiChannel, range, status);
  selectAOCaldac(caldac, aoChannel, status);
  return searchCaldac(reader, samples_, kStepBits, target, status);
}

u32 tDACCalibrator::calibrateAOOffset(u32 caldac, u32 aoChannel, u32 aoWord, u32 aiChannel, f32 gain, f64 target,
                                      nQVMDBG100::tStatus2& status) {
  tInputReader reader(ai_, nullptr);
  configureAI(aiChannel, findRangeForGain(gain, kPolarityBipolar, status), status);
  ao_->configureChannel(aoChannel, 0, aoWord, 0, 0, 0, status);
  // The output is set to code 0 once and not written again during the search, so the caldac is
  // what changes between readings.
  ao_->writeCode(aoChannel, 0, status);
  selectAOCaldac(caldac, aoChannel, status);
  return searchCaldac(reader, samples_, kStepBits, target, status);
}

u32 tDACCalibrator::calibrateAOLinearity(u32 caldac, u32 aoChannel, u32 aoWord, u32 aiChannel, f32 gain, f64 target,
                                         u32 code1, u32 code2, nQVMDBG100::tStatus2& status) {
  // Returning here keeps a failed calibration from reaching the AO and AI configuration at all.
  if (status.isFatal()) return 0;
  const tExactInterval* range = findRangeForGain(gain, kPolarityBipolar, status);
  tAOLinearityReader reader(ai_, ao_, aoChannel, static_cast<u16>(code1), static_cast<u16>(code2), range);
  // The AO channel is configured before the search because this reader is not given the AO word.
  ao_->configureChannel(aoChannel, 0, aoWord, 0, 0, 1, status);
  configureAI(aiChannel, range, status);
  selectAOCaldac(caldac, aoChannel, status);
  return searchCaldac(reader, samples_, kStepBits, target, status);
}
}  // namespace nQVTNR100
