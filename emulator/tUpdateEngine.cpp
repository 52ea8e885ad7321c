/*
 * Simulates timed analog output: codes pushed into a FIFO or a one-aggregate latch go to the
 * board's DACs at moments computed from a divisor of the master timebase. No thread is started
 * here; catchUp performs the updates that have fallen due, and nextEventTime tells when the next
 * one that matters is. Divisor and list length must be set before the arm command, which is
 * otherwise ignored. A divisor changed during a run waits in pending_ until the next update.
 */
#include "emulator/tUpdateEngine.h"

#include "emulator/injectedFaults.h"
#include "framework/pal/clock.h"

namespace nTarnEmu {
u32 tUpdateEngine::listLength() const {
  const u32 n = (config_ >> tRegisters::kListLengthShift) & 0xFu;
  return n > tRegisters::kMaxListLength ? tRegisters::kMaxListLength : n;
}

u16 tUpdateEngine::read(u32 offset) {
  switch (offset) {
    case tRegisters::kDivisorLow: return static_cast<u16>(divisorWritten_);
    case tRegisters::kDivisorHigh: return static_cast<u16>(divisorWritten_ >> 16);
    case tRegisters::kStartDelayLow: return static_cast<u16>(startDelay_);
    case tRegisters::kStartDelayHigh: return static_cast<u16>(startDelay_ >> 16);
    case tRegisters::kUpdateCountLow: return static_cast<u16>(count_);
    case tRegisters::kUpdateCountHigh: return static_cast<u16>(count_ >> 16);
    case tRegisters::kConfig: return config_;
    case tRegisters::kDACList: return dacList_;
    case tRegisters::kThreshold: return threshold_;
    case tRegisters::kFIFOCount: return static_cast<u16>(fifoCount());
    case tRegisters::kFIFODepth: return static_cast<u16>(depth_);
    case tRegisters::kState: {
      u16 s = 0;
      if (state_ == tState::kRunning) s |= tRegisters::kRunning;
      if (state_ == tState::kDone) s |= tRegisters::kDone;
      if (underflow_) s |= tRegisters::kUnderflow;
      if (refused_) s |= tRegisters::kDivisorRefused;
      if (depth_ && fifoCount() <= threshold_) s |= tRegisters::kThresholdReached;
      if (!latchFull_) s |= tRegisters::kLatchEmpty;
      return s;
    }
    case tRegisters::kUpdatesLow: {
      // The low read saturates the count at 32 bits and latches its upper half, so low must be
      // read before high for the two to belong together.
      const u32 n = updates_ > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(updates_);
      updatesHighLatch_ = static_cast<u16>(n >> 16);
      return static_cast<u16>(n);
    }
    case tRegisters::kUpdatesHigh: return updatesHighLatch_;
    default: return 0;
  }
}

void tUpdateEngine::write(u32 offset, u16 value) {
  switch (offset) {
    case tRegisters::kCommand:
      // Clear is handled before stop and arm, so one write can clear and arm; stop wins when both
      // it and arm are set.
      if (value & tRegisters::kClearFIFO) {
        fifo_.clear();
        head_ = regenerate_ = 0;
        latchFull_ = false;
        underflow_ = false;
      }
      if (value & tRegisters::kStop) {
        state_ = tState::kIdle;
      } else if (value & tRegisters::kArm) {
        arm();
      }
      return;
    case tRegisters::kDivisorLow: setLowHalf(divisorWritten_, value); return;
    case tRegisters::kDivisorHigh:
      // Only the high half loads the divisor, so the low half has to be written first.
      setHighHalf(divisorWritten_, value);
      loadDivisor();
      return;
    case tRegisters::kStartDelayLow: setLowHalf(startDelay_, value); return;
    case tRegisters::kStartDelayHigh: setHighHalf(startDelay_, value); return;
    case tRegisters::kUpdateCountLow: setLowHalf(count_, value); return;
    case tRegisters::kUpdateCountHigh: setHighHalf(count_, value); return;
    case tRegisters::kConfig: config_ = value; return;
    case tRegisters::kDACList: dacList_ = value; return;
    case tRegisters::kThreshold: threshold_ = value; return;
    case tRegisters::kFIFOData: push(value); return;
    default: return;
  }
}

void tUpdateEngine::loadDivisor() {
  refused_ = false;
  if (divisorWritten_ < 2) {  // the chip counts at least two ticks a period
    refused_ = true;
    return;
  }
  if (state_ != tState::kRunning) {
    divisor_ = divisorWritten_;
    pending_ = 0;
    return;
  }
  if (refuseChanges_) {
    refused_ = true;
    return;
  }
  if (injectedFaults().divisorDrop) return;
  pending_ = divisorWritten_;
}

void tUpdateEngine::push(u16 code) {
  const u32 n = listLength();
  if (latchMode()) {
    if (latchFull_ || latch_.size() >= n) latch_.clear();  // a new aggregate replaces the held one
    latchFull_ = false;
    latch_.push_back(code);
    if (latch_.size() >= n) latchFull_ = true;
    return;
  }
  if (fifoCount() >= depth_) return;  // a full FIFO drops the code
  // Consumed codes stay in fifo_ until at least depth_ of them have gathered, then go in one
  // erase. regenerate_ indexes the same storage, so it must shift along with head_.
  if (head_ >= depth_) {  // what the updates consumed goes
    fifo_.erase(fifo_.begin(), fifo_.begin() + static_cast<std::ptrdiff_t>(head_));
    regenerate_ = regenerate_ > head_ ? regenerate_ - head_ : 0;
    head_ = 0;
  }
  fifo_.push_back(code);
}

void tUpdateEngine::push(const u16* codes, u32 count) {
  for (u32 i = 0; i < count; ++i) push(codes[i]);
}

void tUpdateEngine::arm() {
  if (divisor_ < 2 || listLength() == 0) return;
  state_ = tState::kRunning;
  underflow_ = false;
  updates_ = 0;
  pending_ = 0;
  regenerate_ = head_;
  segmentStart_ = nQVPAL100::currentClock().nowNanoseconds() +
                  tClockTicks::nanoseconds(startDelay_, tClockTicks::kMasterTimebaseHertz);
  segmentIndex_ = 0;
}

// Times count from the segment's start, not from the previous update, so rounding to nanoseconds
// does not add up. The first update of a run falls on segmentStart_ itself: 0 + 1 - 1 - 0 = 0
// periods.
u64 tUpdateEngine::updateTime(u64 ahead) const {
  return segmentStart_ +
         tClockTicks::nanoseconds((updates_ + ahead - 1 - segmentIndex_) * divisor_, tClockTicks::kMasterTimebaseHertz);
}

u64 tUpdateEngine::nextUpdateTime() const { return state_ == tState::kRunning ? updateTime(1) : 0; }

u64 tUpdateEngine::nextEventTime() const {
  if (state_ != tState::kRunning) return 0;
  const u64 left = count_ && count_ > updates_ ? count_ - updates_ : 0;  // updates to the end of the run
  u64 ahead = 1;
  // While a divisor is pending, the old one times only the next update, so ahead stays 1.
  if (!pending_ && !latchMode()) {
    const u32 n = listLength();
    if (config_ & tRegisters::kRegenerate) {
      if (!left) return kNoEvent;
      ahead = left;
    } else if (n && fifoCount() > threshold_) {
      // With 11 codes held, threshold 4 and 2 codes per update, (7 + 1) / 2 = 4 updates leave 3;
      // after three there would still be 5.
      ahead = (fifoCount() - threshold_ + n - 1) / n;  // the first after which the FIFO asks for data
    }
  }
  if (left && left < ahead) ahead = left;
  return updateTime(ahead);
}

bool tUpdateEngine::takeAggregate(u16* codes, u32 n) {
  if (latchMode()) {
    if (!latchFull_) return false;
    for (u32 i = 0; i < n; ++i) codes[i] = latch_[i];
    latchFull_ = false;
    latch_.clear();
    return true;
  }
  const size_t held = fifo_.size() - head_;
  if (held < n) return false;
  // Codes are replayed without moving head_: a, b, c with two per update go out as ab, ca, bc.
  if (config_ & tRegisters::kRegenerate) {
    for (u32 i = 0; i < n; ++i) {
      if (regenerate_ >= fifo_.size()) regenerate_ = head_;
      codes[i] = fifo_[regenerate_++];
    }
    return true;
  }
  for (u32 i = 0; i < n; ++i) codes[i] = fifo_[head_++];
  return true;
}

bool tUpdateEngine::wantsData() const {
  if (latchMode()) return !latchFull_;
  return !(config_ & tRegisters::kRegenerate) && fifoCount() <= threshold_;
}

void tUpdateEngine::update() {
  const u64 at = nextUpdateTime();
  const u32 n = listLength();
  u16 codes[tRegisters::kMaxListLength] = {};
  if (takeAggregate(codes, n)) {
    for (u32 i = 0; i < n; ++i) {
      // One DAC number per nibble, lowest first: 0x31 sends the first code to DAC 1 and the second
      // to DAC 3.
      const u32 dac = (dacList_ >> (4 * i)) & 0xFu;
      if (dac < board_.dacCount()) board_.writeDAC(dac, codes[i], updates_ + 1, at);
    }
  } else if (!latchMode() || (config_ & tRegisters::kLatchStrict)) {
    // A short FIFO or an empty strict latch ends the run without counting this update; an empty
    // plain latch counts it and writes no DAC.
    underflow_ = true;
    state_ = tState::kIdle;
    return;
  }
  ++updates_;
  if (pending_) {
    // The new segment starts at this update: after update 5 segmentIndex_ is 4, so the next one
    // lies 5 + 1 - 1 - 4 = 1 new period later.
    segmentStart_ = at;
    segmentIndex_ = updates_ - 1;
    divisor_ = pending_;
    pending_ = 0;
  }
  if (count_ && updates_ >= count_) {
    state_ = tState::kDone;
    return;
  }
  if (wantsData()) board_.raiseInterrupt();
}

void tUpdateEngine::catchUp() {
  if (state_ != tState::kRunning || catching_) return;
  catching_ = true;
  // The loop tests the state too, because nextUpdateTime gives 0 once the run has ended, which
  // would always count as due.
  const u64 now = nQVPAL100::currentClock().nowNanoseconds();
  while (state_ == tState::kRunning && nextUpdateTime() <= now) update();
  catching_ = false;
}
}  // namespace nTarnEmu
