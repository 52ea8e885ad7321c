/*
 * Simulates the analog path around the converters: trim DACs, selectable input nodes, a scan list,
 * and the arithmetic from volts to ADC codes and from DAC codes to volts. Register writes set the
 * caldacs and build the scan entries; convertNext then goes round the entries, adds noise and
 * rounds. The code without noise is cached for each entry and reused until version_ moves, so
 * methods that change a caldac or a source call sourcesChanged(). State is guarded by the board's
 * lock, which is recursive, so methods here call one another while they hold it.
 */
#include "emulator/tCalibrationCircuit.h"

#include <cmath>

#include "emulator/calibrationFamilies.h"
#include "emulator/injectedFaults.h"
#include "emulator/sixteenBitFamily.h"

namespace nTarnEmu {
namespace {
using tGuard = std::lock_guard<tBoardLock>;

constexpr u32 kCaldacCount = tCalibrationCircuit::kLastCaldac - tCalibrationCircuit::kFirstCaldac + 1;

// The boards whose caldacs 36 and 46 trim the DAC offset finely: their DACs need no linearity trim.
constexpr u32 kFineOffsetBoards[] = {0x70FA, 0x7173, 0x7172, 0x70FB, 0x28C0};

// The caldacs of AO output `dac`: linearity (or fine offset), gain coarse, gain fine, offset.
constexpr u32 aoCaldac(u32 dac, u32 role) { return (dac == 0 ? 36u : 46u) + role; }

bool isCaldac(u32 n) { return n >= tCalibrationCircuit::kFirstCaldac && n <= tCalibrationCircuit::kLastCaldac; }

// A conversion at `x`: rounded half away from zero and clamped to low .. high, in integers and
// without a branch on the side the noise took it.
inline u16 convertedCode(f64 x, i64 low, i64 high) {
  i64 n;
  // Within these bounds the cast to an integer is defined and the fraction is exact. Larger values
  // go to the end of the range on their side, and a NaN, which fails both comparisons, goes to
  // low.
  if (x > -4.5e15 && x < 4.5e15) [[likely]] {
    const i64 t = static_cast<i64>(x);
    const f64 d = x - static_cast<f64>(t);  // exact
    // The cast dropped the fraction towards zero, so at most one step is added back: -2.5 gives t
    // = -2 and d = -0.5, hence -3, while 2.4 stays 2.
    n = t + static_cast<i64>(d >= 0.5) - static_cast<i64>(d <= -0.5);
  } else {
    n = x > 0.0 ? high : low;
  }
  return static_cast<u16>(n < low ? low : (n > high ? high : n));
}
}  // namespace

tCalibrationCircuit::tCalibrationCircuit(const tBoardModel& model, const tConverterErrors& adcErrors,
                                         const tConverterErrors (&dacErrors)[kMaxDACCount],
                                         tBoardLock& lock, iCircuitBoard& board)
    : model_(model),
      adcErrors_(adcErrors),
      dacErrors_(dacErrors),
      lock_(lock),
      board_(board),
      window_(std::make_unique<tCircuitRegisterWindow<tCalibrationCircuit>>(*this)) {
  const u32 productID = model.productID;
  for (u32 i = 0; i < kCaldacCount; ++i)
    familyStep_[i] = familyCaldacStep(productID, kFirstCaldac + i, caldacStep(productID, kFirstCaldac + i, 0.0));
  unipolarPostgainScale_ = familyUnipolarPostgainScale(productID);
  externalTerminals_ = hasExternalCalibrationTerminals(productID);
  for (u32 id : kFineOffsetBoards)
    if (productID == id) linearityTrim_ = false;
  resetCaldacs();
}

tCalibrationCircuit::~tCalibrationCircuit() = default;

nQVPAL100::iRegisterWindow& tCalibrationCircuit::window() { return *window_; }

u32 tCalibrationCircuit::caldacWidth(u32 caldac) const {
  // Width 0 means "not a caldac", which setCaldac relies on. Code that shifts by the width less
  // one must have checked the number before.
  if (!isCaldac(caldac)) return 0;
  return caldac == 22 && model_.cs5101a ? 12 : 8;
}

u16 tCalibrationCircuit::caldacCode(u32 caldac) const {
  tGuard g(lock_);
  return isCaldac(caldac) ? caldacs_[caldac - kFirstCaldac] : 0;
}

void tCalibrationCircuit::setCaldac(u32 caldac, u16 code) {
  tGuard g(lock_);
  const u32 width = caldacWidth(caldac);
  if (width == 0) return;
  // Bits above the caldac's width are lost, and the log holds what was latched: 0x1FF sent to an
  // 8-bit caldac is kept and logged as 0xFF.
  const u16 latched = static_cast<u16>(code & ((1u << width) - 1u));
  caldacs_[caldac - kFirstCaldac] = latched;
  log_.push_back({caldac, latched});
  sourcesChanged();
}

std::vector<tCaldacWrite> tCalibrationCircuit::caldacLog() const {
  tGuard g(lock_);
  return log_;
}

void tCalibrationCircuit::clearCaldacLog() {
  tGuard g(lock_);
  log_.clear();
}

u64 tCalibrationCircuit::droppedCaldacWrites() const {
  tGuard g(lock_);
  return dropped_;
}

void tCalibrationCircuit::resetCaldacs() {
  tGuard g(lock_);
  // Mid-scale is the code for which trim gives 0: 128 for 8 bits, 2048 for 12. After a reset the
  // caldacs therefore correct nothing, and the log gets no entries.
  for (u32 i = 0; i < kCaldacCount; ++i) caldacs_[i] = static_cast<u16>(1u << (caldacWidth(kFirstCaldac + i) - 1));
  sourcesChanged();
}

void tCalibrationCircuit::applyFactoryErrors() {
  {
    tGuard g(lock_);
    // The caldacs stay as they are; codeLine and aoVolts add the factory errors on top of the
    // configured converter errors while this is set.
    factory_ = true;
    sourcesChanged();
  }
  board_.setReferenceVolts(tFactoryErrors::kReferenceVolts);
}

void tCalibrationCircuit::setNoise(u64 seed) {
  tGuard g(lock_);
  noiseState_ = seed;
  // Marks the batch as used up, so that draws left from the old seed are not used. A seed of 0
  // turns the noise off, as drawNoise then fills the batch with zeros.
  noiseNext_ = kNoiseBatch;
}

void tCalibrationCircuit::setExternalCalibrationVolts(f64 positive, f64 negative) {
  tGuard g(lock_);
  // The index is the loopback input's: on boards with external terminals, inputVolts reads the
  // negative terminal at kInputAOLoopback0 and the positive one at kInputAOLoopback1.
  terminals_[1] = positive;
  terminals_[0] = negative;
  sourcesChanged();
}

void tCalibrationCircuit::setSenseVolts(u32 input, f64 volts) {
  tGuard g(lock_);
  if (input == kInputSense || input == kInputSense2) sense_[input - kInputSense] = volts;
  sourcesChanged();
}

std::vector<tCalibrationScanEntry> tCalibrationCircuit::scanList() const {
  tGuard g(lock_);
  return entries_;
}

void tCalibrationCircuit::setScanList(std::vector<tCalibrationScanEntry> entries) {
  tGuard g(lock_);
  entries_ = std::move(entries);
  position_ = 0;
  converted_ = 0;
  entriesChanged();
}

void tCalibrationCircuit::entriesChanged() {
  // Both arrays are indexed by scan position, so they must follow the size of entries_. The blank
  // cache entries make each code be worked out anew.
  idealCodes_.assign(entries_.size(), tIdealCode{});
  sampled_.resize(entries_.size());
}

bool tCalibrationCircuit::isDACUnipolar(u32 dac) const {
  tGuard g(lock_);
  return dac < kMaxDACCount && (aoPolarity_ & (1u << dac));
}

bool tCalibrationCircuit::isGroundReferenceOn() const {
  tGuard g(lock_);
  return groundReference_ & 1u;
}

f64 tCalibrationCircuit::trim(u32 caldac, f64 perCode) const {
  // A family step of 0 means there is none, and the caller's step applies. Code 130 of an 8-bit
  // caldac gives two steps, code 126 minus two.
  const f64 family = familyStep_[caldac - kFirstCaldac];
  const i32 mid = 1 << (caldacWidth(caldac) - 1);
  return (static_cast<i32>(caldacs_[caldac - kFirstCaldac]) - mid) * (family != 0.0 ? family : perCode);
}

f64 tCalibrationCircuit::inputVolts(u32 input) const {
  tGuard g(lock_);
  const tBoardModel& m = model_;
  if (input < m.aiChannelCount) return board_.userInputVolts(input);
  const u32 node = familyInputNode(m.productID, input);
  // The family wires this number to another node, so the lookup starts again from there; it ends
  // at a node that maps to itself.
  if (node != input) return inputVolts(node);
  switch (input) {
    case kInputCaldacNode:
      // Caldac 37 spans the bipolar 10 V range in 256 steps: code 0 gives -10 V, 128 gives 0 V and
      // 255 about 9.92 V.
      return caldacs_[37 - kFirstCaldac] * (20.0 / 256.0) - 10.0;
    case kInputReference:
      return board_.referenceVolts();
    case kInputSense:
    case kInputSense2:
      return sense_[input - kInputSense];
    case kInputTemperature:
      return 0.5 + board_.temperatureVolts();
    case kInputAOLoopback0:
    case kInputAOLoopback1: {
      const u32 dac = input - kInputAOLoopback0;
      if (externalTerminals_) return terminals_[dac];
      if (dac >= m.dacCount) return 0.0;
      // With the ground reference on, a unipolar DAC is measured against half its full scale: on a
      // 10 V board an output of 7 V reads as 2 V.
      const f64 middle = (groundReference_ & 1u) && (aoPolarity_ & (1u << dac)) ? m.aoFullScale / 2.0 : 0.0;
      return aoVolts(dac, board_.dacCode(dac), dacErrors_[dac]) - middle;
    }
    default:
      return 0.0;
  }
}

f64 tCalibrationCircuit::idealCode(const tCalibrationScanEntry& entry) const {
  tGuard g(lock_);
  return codeLine(entry).at(inputVolts(entry.positive) - inputVolts(entry.negative));
}

tCalibrationCircuit::tCodeLine tCalibrationCircuit::codeLine(const tCalibrationScanEntry& entry) const {
  const tBoardModel& m = model_;
  const tConverterErrors& adc = adcErrors_;
  // A range of 0 or less stands for the board's full scale, so the range gain returned below is 1.
  // On a 10 V board a range of 0.5 V gives a gain of 20.
  const f64 high = entry.rangeHigh > 0.0 ? entry.rangeHigh : m.aiFullScale;
  const f64 pregainCoarse = caldacWidth(22) == 12 ? kAIPregainCoarse12 : kAIPregainCoarse8;
  f64 pregain = adc.offset + trim(22, pregainCoarse) + trim(23, kAIPregainFine);
  f64 postgain = trim(24, kAIPostgainCoarse) + trim(25, kAIPostgainFine);
  f64 gain = 1.0 + adc.gain + trim(20, kAIGainCoarse) + trim(21, kAIGainFine);
  f64 unipolar = entry.unipolar ? trim(32, kAIUnipolarCoarse) + trim(33, kAIUnipolarFine) : 0.0;
  if (factory_) {
    pregain += tFactoryErrors::kAIPregainOffset;
    postgain += tFactoryErrors::kAIPostgainOffset;
    gain += tFactoryErrors::kAIGain;
    if (entry.unipolar) unipolar += tFactoryErrors::kAIUnipolarOffset;
  }
  // Comes after the factory offset is added, so it scales that offset as well as the trims.
  if (entry.unipolar) postgain *= unipolarPostgainScale_;
  // Codes per full scale: a unipolar range has all 2^bits codes on one side of zero, a bipolar one
  // half of them. For 16 bits that is 65536 against 32768.
  const f64 codes = entry.unipolar ? static_cast<f64>(1u << m.adcBits) : static_cast<f64>(1u << (m.adcBits - 1));
  return {pregain, m.aiFullScale / high, postgain, unipolar, gain, m.aiFullScale, codes};
}

// The draws come a batch at a time, worked out in one loop whose steps do not wait on each other.
void tCalibrationCircuit::drawNoise() {
  auto next = [this] {
    u64 z = (noiseState_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    // The shift leaves 53 bits, which a double holds exactly, so the result is at least 0 and
    // below 1.
    return static_cast<f64>(static_cast<i64>((z ^ (z >> 31)) >> 11)) / 9007199254740992.0;  // 53 bits: exact
  };
  // Two uniform draws less 1 give triangular noise between -1 and 1 code, centred on 0. With state
  // 0 next() is not called, so the state stays 0 and the noise stays off.
  for (f64& draw : noiseBatch_) draw = noiseState_ == 0 ? 0.0 : next() + next() - 1.0;
  noiseNext_ = 0;
}

// The board's lock is held.
bool tCalibrationCircuit::convertNext(u16& code, u64 ns) { return convertNext(&code, 1, &ns); }

// Nothing a code depends on changes during a run: the entries it reaches are brought up to date
// first.
bool tCalibrationCircuit::convertNext(u16* codes, u32 count, const u64* times) {
  // With no entries there is nothing to convert: the caller gets false, and codes is left
  // untouched.
  if (entries_.empty()) return false;
  const u32 n = static_cast<u32>(entries_.size());
  const u64 version = version_.load(std::memory_order_acquire);
  bool sampled = false;
  // Refreshes each entry the run will reach, once. With three entries and position 2, a run of two
  // refreshes entries 2 and 0, and a run of ten refreshes all three. The loops below can then read
  // the cache without checking versions.
  for (u32 i = 0, k = position_; i < count && i < n; ++i, k = k + 1 == n ? 0 : k + 1)
    sampled |= ideal(k, version).sampled;
  const tIdealCode* ideals = idealCodes_.data();
  u32 k = position_;
  // Without times, an entry that holds a signal is converted from its cached code like the others.
  if (sampled && times) {
    // An input holds a signal: conversion by conversion, at its time.
    for (u32 i = 0; i < count; ++i) {
      const tIdealCode& ideal = ideals[k];
      const f64 x = ideal.sampled ? sampledCode(k, times[i]) : ideal.code;
      codes[i] = convertedCode(x + noise(), ideal.low, ideal.high);
      k = k + 1 == n ? 0 : k + 1;
    }
    position_ = k;
    converted_ += count;
    return true;
  }
  // A stretch at a time of the noise drawn already.
  for (u32 i = 0; i < count;) {
    if (noiseNext_ == kNoiseBatch) drawNoise();
    const f64* noise = noiseBatch_ + noiseNext_;
    // The smaller of what the run still needs and what the batch still holds: a run of 100 with 30
    // draws left takes those 30 first and then has a new batch drawn.
    const u32 m = count - i < kNoiseBatch - noiseNext_ ? count - i : kNoiseBatch - noiseNext_;
    for (u32 j = 0; j < m; ++j) {
      const tIdealCode& ideal = ideals[k];
      codes[i + j] = convertedCode(ideal.code + noise[j], ideal.low, ideal.high);
      k = k + 1 == n ? 0 : k + 1;
    }
    noiseNext_ += m;
    i += m;
  }
  position_ = k;
  converted_ += count;
  return true;
}

void tCalibrationCircuit::convertEntry(u32 k, u16& code, u64 ns) {
  // Converts one chosen entry and leaves position_ and converted_ alone, so the scan's own place
  // is kept. The index is not checked.
  const tIdealCode& cached = ideal(k, version_.load(std::memory_order_acquire));
  code = convertedCode((cached.sampled ? sampledCode(k, ns) : cached.code) + noise(), cached.low, cached.high);
}

f64 tCalibrationCircuit::sampledCode(u32 k, u64 ns) const {
  const tSampledEntry& s = sampled_[k];
  // Holds the part of the difference that carries no signal; an index of -1 marks a side already
  // included in it. Only the signal sides are looked up at the time of the conversion.
  f64 input = s.constantVolts;
  if (s.positive >= 0) input += board_.userInputVoltsAt(static_cast<u32>(s.positive), ns);
  if (s.negative >= 0) input -= board_.userInputVoltsAt(static_cast<u32>(s.negative), ns);
  return s.line.at(input) + s.extra;
}

const tCalibrationCircuit::tIdealCode& tCalibrationCircuit::ideal(u32 k, u64 version) {
  tIdealCode& cached = idealCodes_[k];
  if (cached.version == version) return cached;
  const tCalibrationScanEntry& entry = entries_[k];
  const u32 bits = model_.adcBits;
  // The injected reading fault reaches only entries whose positive input is numbered
  // kInputAOGround or higher.
  const f64 extra = entry.positive >= kInputAOGround ? injectedFaults().calibrationReading : 0.0;
  cached.code = idealCode(entry) + extra;
  cached.version = version;
  // The limits used for clamping: 12 bits give -2048 to 2047 for a bipolar entry and 0 to 4095 for
  // a unipolar one.
  cached.low = entry.unipolar ? 0 : -(i32{1} << (bits - 1));
  cached.high = entry.unipolar ? (i32{1} << bits) - 1 : (i32{1} << (bits - 1)) - 1;
  // A user input that holds a signal is sampled at each conversion.
  auto signal = [this](u32 input) { return input < model_.aiChannelCount && board_.holdsSignal(input); };
  const bool positive = signal(entry.positive), negative = signal(entry.negative);
  cached.sampled = positive || negative;
  if (cached.sampled) {
    // The code line is kept with the entry, so each later conversion needs only the signal's
    // volts. It is rebuilt when the version moves.
    sampled_[k] = {codeLine(entry),
                   (positive ? 0.0 : inputVolts(entry.positive)) - (negative ? 0.0 : inputVolts(entry.negative)),
                   extra, positive ? static_cast<i32>(entry.positive) : -1,
                   negative ? static_cast<i32>(entry.negative) : -1};
  }
  return cached;
}

f64 tCalibrationCircuit::aoVolts(u32 dac, u16 code, const tConverterErrors& errors) const {
  tGuard g(lock_);
  const tBoardModel& m = model_;
  // Comes before any shift by the DAC width, which is 0 on boards without DACs.
  if (dac >= m.dacCount) return 0.0;
  const u32 bits = m.dacBits;
  const u32 raw = code & ((1u << bits) - 1u);
  const bool msb = raw & (1u << (bits - 1));
  const bool unipolar = aoPolarity_ & (1u << dac);
  // A unipolar code is a plain fraction of full scale: 0x8000 of 16 bits at 10 V is 5 V. The
  // bipolar case uses the ideal converter, with no errors, as they are added below.
  const f64 ideal = unipolar ? static_cast<f64>(raw) / static_cast<f64>(1u << bits) * m.aoFullScale
                             : dacVoltage(code, bits, m.dacCoding, m.aoFullScale, tConverterErrors{});
  // One code in volts; the bipolar range is twice as wide. With 12 bits and 10 V that is 20 /
  // 4096, about 4.9 mV, and half of it when unipolar.
  const f64 lsb = (unipolar ? 1.0 : 2.0) * m.aoFullScale / static_cast<f64>(1u << bits);
  f64 gain = 1.0 + errors.gain + trim(aoCaldac(dac, 1), kAOGainCoarse) + trim(aoCaldac(dac, 2), kAOGainFine);
  f64 offset = errors.offset - trim(aoCaldac(dac, 3), kAOOffsetCoarse);  // falls with its code
  f64 linearity = 0.0;
  if (linearityTrim_) {
    linearity = trim(aoCaldac(dac, 0), kAOLinearityLSB) + (factory_ ? tFactoryErrors::kAOLinearityLSB[dac] : 0.0);
  } else {
    offset += trim(aoCaldac(dac, 0), kAOOffsetFine);
  }
  if (factory_) {
    gain += tFactoryErrors::kAOGain[dac];
    offset += tFactoryErrors::kAOOffset[dac];
  }
  // The gain acts on the ideal voltage alone, so an offset is not scaled by it. The linearity
  // error is a step that appears only while the code's top bit is set.
  return ideal * gain + offset + (msb ? linearity * lsb : 0.0);
}

u16 tCalibrationCircuit::read(u32 offset) {
  tGuard g(lock_);
  switch (offset) {
    case tWindowMap::kCaldacData:
      return isCaldac(selected_) ? caldacs_[selected_ - kFirstCaldac] : 0;
    case tWindowMap::kCaldacStatus:
      return lastDropped_ ? 1 : 0;
    case tWindowMap::kScanAppend:
      return static_cast<u16>(entries_.size());
    case tWindowMap::kAOPolarity:
      return aoPolarity_;
    case tWindowMap::kAOGroundReference:
      return groundReference_;
    case tWindowMap::kScanReplacedLow:
      // The conversion count is read in three 16-bit parts, lowest first: 0x100020003 reads as 3,
      // 2 and 1.
      return static_cast<u16>(replacedAfter_);
    case tWindowMap::kScanReplacedMiddle:
      return static_cast<u16>(replacedAfter_ >> 16);
    case tWindowMap::kScanReplacedHigh:
      return static_cast<u16>(replacedAfter_ >> 32);
    default:
      return 0;
  }
}

void tCalibrationCircuit::write(u32 offset, u16 value) {
  tGuard g(lock_);
  switch (offset) {
    case tWindowMap::kCaldacNumber:
      selected_ = value;
      return;
    case tWindowMap::kCaldacData:
    case tWindowMap::kCaldacPreset:
      // The status register shows the outcome of the latest data or preset write, so a good write
      // clears the mark of an earlier dropped one, while dropped_ keeps the total.
      lastDropped_ = !isCaldac(selected_);
      if (lastDropped_) {
        ++dropped_;
      } else {
        setCaldac(selected_,
                  offset == tWindowMap::kCaldacData ? value : static_cast<u16>(1u << (caldacWidth(selected_) - 1)));
      }
      return;
    case tWindowMap::kScanControl:
      if (value & 1u) setScanList({});
      return;
    case tWindowMap::kScanPositive:
      pending_.positive = value;
      return;
    case tWindowMap::kScanNegative:
      pending_.negative = value;
      return;
    case tWindowMap::kScanRangeLow:
      // The range comes in microvolts as two halves, and each write keeps the other half, so their
      // order does not matter. High 0x000F and low 0x4240 make 1000000, which is 1 V once
      // appended.
      pendingMicrovolts_ = (pendingMicrovolts_ & 0xFFFF0000u) | value;
      return;
    case tWindowMap::kScanRangeHigh:
      pendingMicrovolts_ = (pendingMicrovolts_ & 0xFFFFu) | (static_cast<u32>(value) << 16);
      return;
    case tWindowMap::kScanFlags:
      pending_.unipolar = value & tWindowMap::kScanFlagUnipolar;
      return;
    case tWindowMap::kScanAppend:
      pending_.rangeHigh = pendingMicrovolts_ * 1e-6;
      // The pending entry is not cleared, so fields that are not written again carry over into the
      // next one. The scan goes back to its first entry.
      entries_.push_back(pending_);
      position_ = 0;
      entriesChanged();
      return;
    case tWindowMap::kScanReplace:
      // A running change: the scan goes on where it was.
      if (value < entries_.size()) {
        pending_.rangeHigh = pendingMicrovolts_ * 1e-6;
        entries_[value] = pending_;
        // Only this entry's cache is dropped, so the others keep their codes.
        idealCodes_[value] = tIdealCode{};
        // Notes how many conversions were made before the change, for reading back through the
        // kScanReplaced registers.
        replacedAfter_ = converted_;
      }
      return;
    case tWindowMap::kAOPolarity:
      // One bit for each DAC: bit 0 makes DAC 0 unipolar, bit 1 DAC 1.
      aoPolarity_ = value & 3u;
      sourcesChanged();
      return;
    case tWindowMap::kAOGroundReference:
      groundReference_ = value & 1u;
      sourcesChanged();
      return;
    default:
      return;
  }
}
}  // namespace nTarnEmu
