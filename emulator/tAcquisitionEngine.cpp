/*
 * Models a register-driven scan clock that does its work in arrears. Writes set the divisors,
 * delays and counts; the arm command resolves the selector routing and then starts at once or
 * waits for comparisonEvent or pfiEdge. From the start time on, catchUp works out which
 * conversions are due by now and hands them to the board in runs. Reads do not advance the engine:
 * the scan count and state are those of the last catchUp, so the caller catches up first.
 */
#include "emulator/tAcquisitionEngine.h"

#include "framework/pal/clock.h"

namespace nTarnEmu {
u16 tAcquisitionEngine::read(u32 offset) {
  switch (offset) {
    case tRegisters::kSampleDivisorLow: return static_cast<u16>(sampleDivisor_);
    case tRegisters::kSampleDivisorHigh: return static_cast<u16>(sampleDivisor_ >> 16);
    case tRegisters::kConvertDivisorLow: return static_cast<u16>(convertDivisor_);
    case tRegisters::kConvertDivisorHigh: return static_cast<u16>(convertDivisor_ >> 16);
    case tRegisters::kDelayLow: return static_cast<u16>(delay_);
    case tRegisters::kDelayHigh: return static_cast<u16>(delay_ >> 16);
    case tRegisters::kScanCountLow: return static_cast<u16>(scanCount_);
    case tRegisters::kScanCountHigh: return static_cast<u16>(scanCount_ >> 16);
    case tRegisters::kThreshold: return static_cast<u16>(threshold_);
    case tRegisters::kStartDelayLow: return static_cast<u16>(startDelay_);
    case tRegisters::kStartDelayHigh: return static_cast<u16>(startDelay_ >> 16);
    case tRegisters::kRepeat: return static_cast<u16>(repeat_);
    case tRegisters::kState:
      switch (state_) {
        case tState::kWaiting: return tRegisters::kWaiting;
        case tState::kRunning: return tRegisters::kRunning;
        case tState::kDone: return tRegisters::kDone;
        default: return 0;
      }
    case tRegisters::kScansLow: {
      // The 64-bit count saturates instead of wrapping. Reading the low half latches the high
      // half, so the low half must be read first for the two to belong together.
      const u32 scans = clocked_ > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(clocked_);
      scansHighLatch_ = static_cast<u16>(scans >> 16);
      return static_cast<u16>(scans);
    }
    case tRegisters::kScansHigh: return scansHighLatch_;
    case tRegisters::kElapsedLow: {
      const bool started = state_ == tState::kRunning || state_ == tState::kDone;
      const u64 now = nQVPAL100::currentClock().nowNanoseconds();
      const u64 ticks = started && now > start_ ? tClockTicks::ticks(now - start_, tRegisters::kElapsedHertz) : 0;
      // The low read latches the rest of the count: ticks 0x123456789 return 0x6789 here, then
      // 0x2345 as the middle and 0x1 as the high word.
      elapsedLatch_ = ticks >> 16;
      return static_cast<u16>(ticks);
    }
    case tRegisters::kElapsedMiddle: return static_cast<u16>(elapsedLatch_);
    case tRegisters::kElapsedHigh: return static_cast<u16>(elapsedLatch_ >> 16);
    default: return 0;
  }
}

void tAcquisitionEngine::write(u32 offset, u16 value) {
  switch (offset) {
    case tRegisters::kCommand:
      // Stop wins when both bits are set. It leaves the scan and conversion counts readable.
      if (value & tRegisters::kStop) {
        state_ = tState::kIdle;
      } else if (value & tRegisters::kArm) {
        arm();
      }
      return;
    // Clearing placed_ makes catchUp work out the next conversion's time again from the new value;
    // the scan count and threshold need no such step, as they do not enter into the times.
    case tRegisters::kSampleDivisorLow: setLowHalf(sampleDivisor_, value); placed_ = false; return;
    case tRegisters::kSampleDivisorHigh: setHighHalf(sampleDivisor_, value); placed_ = false; return;
    case tRegisters::kConvertDivisorLow: setLowHalf(convertDivisor_, value); placed_ = false; return;
    case tRegisters::kConvertDivisorHigh: setHighHalf(convertDivisor_, value); placed_ = false; return;
    case tRegisters::kDelayLow: setLowHalf(delay_, value); placed_ = false; return;
    case tRegisters::kDelayHigh: setHighHalf(delay_, value); placed_ = false; return;
    case tRegisters::kScanCountLow: setLowHalf(scanCount_, value); return;
    case tRegisters::kScanCountHigh: setHighHalf(scanCount_, value); return;
    case tRegisters::kThreshold: threshold_ = value; return;
    case tRegisters::kStartDelayLow: setLowHalf(startDelay_, value); placed_ = false; return;
    case tRegisters::kStartDelayHigh: setHighHalf(startDelay_, value); placed_ = false; return;
    // Zero is stored as 1, so that the repeat never makes a scan empty. A new value takes effect
    // at the next arm, which latches the scan's length.
    case tRegisters::kRepeat: repeat_ = value ? value : 1; return;
    default: return;
  }
}

std::optional<tAcquisitionEngine::tPassed> tAcquisitionEngine::passed(const tEngineSelector& head) const {
  tPassed result;
  const tEngineSelector* s = &head;
  // A chain no longer than the selectors there are (a miswired loop passes nothing).
  for (std::size_t hops = 0; hops <= routing_.upstream.size(); ++hops) {
    const auto setting = board_.selector(s->selector);
    if (!setting || setting->input >= s->inputs.size()) return std::nullopt;
    result.source = s->inputs[setting->input];
    // Inversions combine by exclusive or: two inverting selectors in a chain cancel out.
    result.inverted = result.inverted != setting->inverted;
    if (result.source.kind != tEngineSource::tKind::kSelector) return result;
    s = nullptr;
    for (const tEngineSelector& u : routing_.upstream)
      if (u.selector == result.source.index) s = &u;
    if (!s) return std::nullopt;
  }
  return std::nullopt;
}

u64 tAcquisitionEngine::timebaseOf(const std::optional<tEngineSelector>& s) const {
  // A missing selector, a chain that passes nothing, a source that is no timebase and a rate of
  // zero all fall back to the master timebase.
  const std::optional<tPassed> p = s ? passed(*s) : std::nullopt;
  return p && p->source.kind == tEngineSource::tKind::kTimebase && p->source.hertz ? p->source.hertz
                                                                                  : kMasterTimebaseHertz;
}

void tAcquisitionEngine::arm() {
  // An arm refused here changes nothing, not even the state.
  if (sampleDivisor_ == 0) return;  // nothing to time the scans by
  sampleHz_ = timebaseOf(routing_.sampleTimebase);
  convertHz_ = timebaseOf(routing_.convertTimebase);
  // converted_ is not cleared: it keeps counting across acquisitions.
  scan_ = clocked_ = 0;
  entry_ = 0;
  placed_ = false;
  // A scan list of 8 entries with a repeat of 4 makes scans of 32 conversions.
  length_ = board_.scanLength() * repeat_;
  board_.restartScan();
  const std::optional<tPassed> trigger = routing_.startTrigger ? passed(*routing_.startTrigger) : std::nullopt;
  // A trigger routed from any other kind of source does not hold the start back.
  if (trigger && (trigger->source.kind == tEngineSource::tKind::kComparisonEvent ||
                  trigger->source.kind == tEngineSource::tKind::kPFI)) {
    trigger_ = *trigger;
    state_ = tState::kWaiting;
    return;
  }
  startAt(nQVPAL100::currentClock().nowNanoseconds());
}

void tAcquisitionEngine::startAt(u64 t) {
  start_ = t;
  state_ = tState::kRunning;
}

void tAcquisitionEngine::comparisonEvent() {
  if (state_ != tState::kWaiting || trigger_.source.kind != tEngineSource::tKind::kComparisonEvent) return;
  startAt(nQVPAL100::currentClock().nowNanoseconds());
}

void tAcquisitionEngine::pfiEdge(u32 line, bool high) {
  // Starts on high where the route is not inverted and on low where it is, hence the test for
  // equality to reject an edge.
  if (state_ != tState::kWaiting || trigger_.source.kind != tEngineSource::tKind::kPFI ||
      trigger_.source.index != line || high == trigger_.inverted)
    return;
  startAt(nQVPAL100::currentClock().nowNanoseconds());
}

void tAcquisitionEngine::placeConversion() {
  // Each series takes its first tick, its step and its rate. With no start delay and a sample
  // divisor of 20000 at 20 MHz, scan 3 lies at tick 60000, which is 3 ms.
  scanClock_ = tTickSeries(startDelay_ + scan_ * sampleDivisor_, sampleDivisor_, sampleHz_);
  entryFirst_ = tTickSeries(delay_, convertDivisor_, convertHz_);
  // Widened before multiplying, as a large entry times a large divisor can exceed 32 bits.
  entryClock_ = tTickSeries(u64(delay_) + u64(entry_) * convertDivisor_, convertDivisor_, convertHz_);
  placed_ = true;
}

void tAcquisitionEngine::catchUp(u64 lagLimitNs) {
  // The board calls below can run an interrupt handler that accesses the board again; catching_
  // turns a nested call away before it converts the same entries twice.
  if (state_ != tState::kRunning || catching_) return;
  catching_ = true;
  const u64 now = nQVPAL100::currentClock().nowNanoseconds();
  const bool finite = scanCount_ != 0;
  // The second test keeps the unsigned subtraction below from wrapping while the clock is still
  // under the limit.
  if (lagLimitNs != kNoLagLimit && now > lagLimitNs) {
    // Whole scans only, so that the scan list stays in step.
    if (!placed_) placeConversion();
    const u64 oldest = now - lagLimitNs;
    u64 lost = 0;
    // A scan already begun (entry_ not 0) is finished, not dropped. With a scan every 1 ms, a
    // limit of 100 ms and now 250 ms after the start, an engine still at scan 0 loses scans 0 to
    // 149. Lost scans count towards a finite scan count.
    while (entry_ == 0 && !(finite && scan_ >= scanCount_) && start_ + scanClock_.nanoseconds() < oldest) {
      ++scan_;
      scanClock_.next();
      lost += length_;
    }
    if (lost) {
      entryClock_ = entryFirst_;
      board_.lose(lost);
      converted_ += lost;
    }
  }
  // Sample clocks so far: the first at the start delay, then one every divisor.
  const u64 first = start_ + tClockTicks::nanoseconds(startDelay_, sampleHz_);
  const u64 periods = tClockTicks::clocksBy(now, first, sampleDivisor_, sampleHz_);
  // Counted from the clock and not from the conversions, so it can run ahead of scan_ while a
  // scan's later entries are not yet due.
  clocked_ = finite && periods > scanCount_ ? scanCount_ : periods;
  bool any = false;
  // The conversions that fell due go to the board in runs: each run ends where the FIFO reaches
  // the threshold, so that the interrupt comes after the same conversion as one at a time.
  while (state_ == tState::kRunning) {
    if (!placed_) placeConversion();
    const u32 held = threshold_ ? board_.fifoCount() : 0;
    // With a threshold of 1000 and 300 samples held, the run is 700. At or above the threshold it
    // is a single conversion, so each one is followed by an interrupt.
    const u32 room = !threshold_ ? kConversionRun : (held >= threshold_ ? 1 : threshold_ - held);
    const u32 limit = room < kConversionRun ? room : kConversionRun;
    u64* times = nullptr;
    if (board_.timesConversions()) {
      times_.resize(kConversionRun);
      times = times_.data();
    }
    // Stepped in locals, which stay in registers.
    u32 run = 0;
    u64 scan = scan_;
    u32 entry = entry_;
    tTickSeries scanClock = scanClock_;
    tTickSeries entryClock = entryClock_;
    while (run < limit && !(finite && scan >= scanCount_)) {
      const u64 at = start_ + scanClock.nanoseconds() + entryClock.nanoseconds();
      // A conversion due exactly now still belongs to this run.
      if (at > now) break;
      if (times) times[run] = at;
      ++run;
      if (++entry >= length_) {
        entry = 0;
        ++scan;
        scanClock.next();
        entryClock = entryFirst_;
      } else {
        entryClock.next();
      }
    }
    // Stored before the board is called: an interrupt handler may stop or re-arm the engine, and
    // storing afterwards would overwrite what it set.
    scan_ = scan;
    entry_ = entry;
    scanClock_ = scanClock;
    entryClock_ = entryClock;
    // The acquisition is done only on a pass that finds nothing left to convert, after its last
    // run has reached the board.
    if (run == 0) {
      if (finite && scan_ >= scanCount_) state_ = tState::kDone;
      break;
    }
    board_.convert(run, times);
    converted_ += run;
    any = true;
    if (threshold_ && board_.fifoCount() >= threshold_) board_.raiseInterrupt();
  }
  // Delivers a remainder below the threshold. With a threshold of 1000, 2500 conversions due and a
  // handler that empties the FIFO, two interrupts come in the loop and this one announces the last
  // 500.
  if (any && threshold_ && board_.fifoCount() > 0) board_.raiseInterrupt();
  catching_ = false;
}
}  // namespace nTarnEmu
